#pragma once
// Tolerances by rounding (halves away from zero) and the text key of a point.
#include <cmath>
#include <string>

#include "OrientModel.h"

namespace jov::orient {

/// round(v * scale) / scale, halves away from zero.
inline double RoundTo(double v, double scale) {
    return std::round(v * scale) / scale;
}

/// The identity key of a point: each coordinate rounded to 0.001 and printed
/// with six decimals, a negative zero without its sign, joined without a
/// separator. Locale-independent.
std::string MakePointKey(const Vec3& p);

}  // namespace jov::orient
