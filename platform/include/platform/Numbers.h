#pragma once
// Locale-independent number texts, the one reader and writer of numbers in
// stored settings and parameter files. Whatever locale the host program set,
// the decimal separator is '.'.
//
// Reading takes the number at the start of a text: leading C white space
// (space, \t, \n, \v, \f, \r), then one optional sign, then the number; what
// follows is ignored. Wide texts are read unit by unit; units above 127 end
// the number. A text of any length is read whole: digits are never cut off.
#include <optional>
#include <string>
#include <string_view>

namespace jov::platform {

/// A decimal integer (at least one digit). nullopt when there are no digits
/// or the value lies outside the int range.
std::optional<int> ParseLeadingInt(std::string_view text);
std::optional<int> ParseLeadingInt(std::u16string_view text);

/// As atoi: no digits read as 0; a value beyond the int range saturates at
/// the range's ends.
int ParseSaturatedInt(std::string_view text);

/// A decimal floating-point number (digits with an optional point and an
/// optional exponent), or "inf", "infinity" or "nan" in any case, which give
/// infinity and NaN with the sign read. nullopt when there is no number or
/// its magnitude overflows the double range; one too small for a normal
/// double reads as the nearest double (0 or a subnormal, with the sign
/// read). No hexadecimal form.
std::optional<double> ParseLeadingDouble(std::string_view text);
std::optional<double> ParseLeadingDouble(std::u16string_view text);

/// The value as C's "%f" prints it in the C locale: six decimals, no
/// exponent; "nan", "-nan", "inf" and "-inf" for the values that are no
/// finite number.
std::string FormatFixed6(double value);

}  // namespace jov::platform
