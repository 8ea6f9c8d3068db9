#pragma once
// Locale-independent number reading for the text formats.
#include <string_view>

namespace jovmesh::io {

/// Reads the number at the start of word as a formatted stream read does
/// (optional sign, decimals, exponent; no "inf" or "nan"). False when the word
/// does not begin with a number; *value is then 0.
bool ParseDoubleWord(std::string_view word, double* value);

/// ParseDoubleWord rounded once, straight to float (no double rounding).
bool ParseFloatWord(std::string_view word, float* value);

/// value narrowed to float; beyond the float range it becomes an infinity of
/// its sign (a plain conversion would be undefined there), NaN stays NaN.
float NarrowToFloat(double value);

/// The number at the start of text as atof reads it: leading blanks, sign,
/// decimals, exponent, "inf" and "nan"; 0 when there is none.
double AtofPrefix(std::string_view text);

/// The base-10 integer at the start of text as atoi reads it: leading blanks,
/// sign, digits; 0 when there is none. Values beyond the int range are
/// clamped to it.
int AtoiPrefix(std::string_view text);

}  // namespace jovmesh::io
