#pragma once
// Log lines of the support library: "[QMT]" + text, through the platform's
// debug-output sink.
#include <string>
#include <vector>

namespace JovSupport {

/// printf-style; the line is written whole, however long.
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Splits at any of the separator characters; empty tokens are dropped.
std::vector<std::string> SplitString(std::string text, const char* separators);

}  // namespace JovSupport
