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

/// RoundTo(v, 1000.0) == 1.0 without the rounding: only round(v * 1000) =
/// 1000 gives 1 once divided, and that is v * 1000 in [999.5, 1000.5).
inline bool RoundsToOneAtThousandths(double v) {
    const double scaled = v * 1000.0;
    return scaled >= 999.5 && scaled < 1000.5;
}

/// The identity key of a point: each coordinate rounded to 0.001 and printed
/// with six decimals, a negative zero without its sign, joined without a
/// separator. Locale-independent.
std::string MakePointKey(const Vec3& p);

}  // namespace jov::orient
