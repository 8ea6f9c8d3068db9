#include "platform/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace jov::platform {
namespace {

// Never destroyed: libraries write from threads that may outlive main.
std::mutex& SinkMutex() {
    static auto* m = new std::mutex;
    return *m;
}

std::function<void(const std::string&)>& Capture() {
    static auto* capture = new std::function<void(const std::string&)>;
    return *capture;
}

bool OutputEnabled() {
    const char* v = std::getenv("JOV_DEBUG_OUTPUT");
    return v && std::strcmp(v, "1") == 0;
}

}  // namespace

void DebugOutput(const std::string& line) {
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
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    DebugOutput(buffer);
}

void SetDebugCapture(std::function<void(const std::string&)> capture) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    Capture() = std::move(capture);
}

}  // namespace jov::platform
