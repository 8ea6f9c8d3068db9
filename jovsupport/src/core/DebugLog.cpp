/*
 * Formats printf-style log lines into a string sized to fit, hands each to the platform's debug
 * output in one call, and cuts text into tokens at separator characters.
 */
#include "core/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/DebugOutput.h"

namespace JovSupport {

void DebugLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // A pass of vsnprintf uses up its argument list, so the length is measured on a copy and args
    // stays fresh for the pass that writes.
    va_list measure;
    va_copy(measure, args);
    const int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string line = "[QMT]";
    if (n > 0) {
        std::string text(static_cast<std::size_t>(n), '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, args);
        line += text;
    }
    va_end(args);
    line += '\n';
    jov::platform::DebugOutput(line);
}

std::vector<std::string> SplitString(std::string text, const char* separators) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t at = text.find_first_of(separators, start);
        if (at == std::string::npos) {
            tokens.push_back(text.substr(start));
            break;
        }
        // With "a,,b" and "," the second comma is found at start itself, so only "a" and "b" are
        // stored.
        if (at > start) tokens.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return tokens;
}

}  // namespace JovSupport
