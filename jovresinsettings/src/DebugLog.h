#pragma once
// The library's debug lines: "[QMT]", the formatted text and a line feed,
// handed to the platform's debug output. Never fails towards its caller.

namespace JovResin {

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace JovResin
