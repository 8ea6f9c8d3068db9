/*
 * Sends debug lines to an optional capture function and, when JOV_DEBUG_OUTPUT is exactly "1", to
 * stderr, with one mutex around both so that lines from several threads do not mix.
 */
#include "platform/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace jov::platform {
namespace {

// Function-local statics: a library that links this file statically and is
// unloaded with dlclose destroys them with its other statics.
std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& Capture() {
    static std::function<void(const std::string&)> capture;
    return capture;
}

bool OutputEnabled() {
    const char* v = std::getenv("JOV_DEBUG_OUTPUT");
    return v && std::strcmp(v, "1") == 0;
}

}  // namespace

void DebugOutput(const std::string& line) {
    // Held while the capture runs, so a capture must not call DebugOutput or SetDebugCapture: the
    // mutex is not recursive.
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (Capture()) Capture()(line);
    if (OutputEnabled()) {
        std::fputs(line.c_str(), stderr);
        if (line.empty() || line.back() != '\n') std::fputc('\n', stderr);
    }
}

void DebugOutputF(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // Text beyond 4095 bytes is cut off; the terminating zero takes the last byte.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    DebugOutput(buffer);
}

void SetDebugCapture(std::function<void(const std::string&)> capture) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    Capture() = std::move(capture);
}

}  // namespace jov::platform
