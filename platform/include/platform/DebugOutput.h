#pragma once
// The debug-output sink: the Linux form of the debugger output that the
// libraries write "[QMT]" lines to. Lines go to standard error when
// JOV_DEBUG_OUTPUT=1 and are dropped otherwise. Tests may install a capture.
// Never pass secrets (keys, passwords) to it.
#include <functional>
#include <string>

namespace jov::platform {

void DebugOutput(const std::string& line);
/// printf-style; the line is cut at 4095 bytes.
void DebugOutputF(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Installs a capture that receives every line (also when output is off);
/// pass an empty function to remove it.
void SetDebugCapture(std::function<void(const std::string&)> capture);

}  // namespace jov::platform
