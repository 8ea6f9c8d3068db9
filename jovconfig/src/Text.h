#pragma once
// Text conversions shared by the settings groups: the byte-per-unit bridge
// between 8-bit and wide texts, and locale-independent number reading and
// writing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace JovConfig::text {

/// Each byte becomes one UTF-16 code unit (0 to 255); lossless with Narrow.
std::u16string Widen(std::string_view bytes);
/// Each code unit becomes one byte, its low 8 bits.
std::string Narrow(std::u16string_view wide);

/// The integer at the start of text the way std::stoi reads it: leading
/// white space, an optional sign, decimal digits, the rest ignored.
/// nullopt when there are no digits or the number does not fit an int.
std::optional<int> ParseLeadingInt(std::u16string_view text);
std::optional<int> ParseLeadingInt(std::string_view text);

/// atoi: like ParseLeadingInt, but no digits read as 0; a number beyond the
/// int range saturates at the range's ends.
long long ParseAtoi(std::string_view text);

/// The floating-point number at the start of text (strtod in the C locale),
/// after leading white space. nullopt when there is none or it overflows.
std::optional<double> ParseLeadingDouble(std::u16string_view text);
std::optional<double> ParseLeadingDouble(std::string_view text);

std::string FormatInt(int value);
/// The 32-bit pattern of value as an unsigned decimal (-1 gives 4294967295).
std::string FormatUnsigned(int value);
/// Fixed-point with six decimals, as "%f" in the C locale.
std::string FormatFixed6(double value);

}  // namespace JovConfig::text
