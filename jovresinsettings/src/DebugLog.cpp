#include "DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/DebugOutput.h"

namespace JovResin {

void DebugLog(const char* format, ...) {
    try {
        char buffer[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        jov::platform::DebugOutput(std::string("[QMT]") + buffer + "\n");
    } catch (...) {
        // A debug line is never worth an error.
    }
}

}  // namespace JovResin
