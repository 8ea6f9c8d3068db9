#pragma once
// The field splitting of the resin parameter file and the table keys, and the
// judge-level height text. Numbers are read and written by platform/Numbers.h.
#include <string>
#include <string_view>
#include <vector>

namespace JovResin {

/// jov::platform::FormatFixed6 without its trailing '0' characters; the point stays
/// (0.1 gives "0.1", 1.0 gives "1.").
std::string FormatJudgeLevelHeight(double value);

/// The text with every white-space character of the C locale removed.
std::string RemoveWhitespace(std::string_view text);

/// Splits at each separator: the text before a separator is a field; the text
/// after the last separator becomes a field only when at least one separator
/// was found and that text is not empty. A text without a separator gives no
/// fields.
std::vector<std::string> SplitFields(std::string_view text, std::string_view separator);

}  // namespace JovResin
