#pragma once
// Locale-independent number texts and the field splitting of the resin
// parameter file and the table keys.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace JovResin {

/// The value as C's "%f" prints it in the C locale: six decimals, no exponent.
std::string FormatFixed6(double value);

/// FormatFixed6 without its trailing '0' characters; the point stays
/// (0.1 gives "0.1", 1.0 gives "1.").
std::string FormatJudgeLevelHeight(double value);

/// The integer at the start of text: optional whitespace, optional sign and at
/// least one decimal digit; what follows is ignored. nullopt when there is no
/// such part or the value lies outside the 32-bit signed range.
std::optional<int> ParseLeadingInt(std::string_view text);

/// The decimal number at the start of text (optional leading whitespace);
/// what follows is ignored. nullopt when there is none.
std::optional<double> ParseLeadingDouble(std::string_view text);

/// True for the C locale's white-space characters.
bool IsWhitespace(char c);

/// The text with every white-space character removed.
std::string RemoveWhitespace(std::string_view text);

/// Splits at each separator: the text before a separator is a field; the text
/// after the last separator becomes a field only when at least one separator
/// was found and that text is not empty. A text without a separator gives no
/// fields.
std::vector<std::string> SplitFields(std::string_view text, std::string_view separator);

}  // namespace JovResin
