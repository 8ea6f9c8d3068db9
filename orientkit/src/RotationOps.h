#pragma once
// The three rotation operations that every stage uses: turning by three
// angles, measuring the extents of the rotated points, and the 16-float result.
#include <array>

#include "OrientModel.h"

namespace jov::orient {

inline constexpr double kQuarterTurn = 1.5707963267948966;
inline constexpr double kHalfTurn = 3.141592653589793;

using ResultMatrix = std::array<float, 16>;

/// The right-handed rotation about axis (0 x, 1 y, 2 z) by angle radians.
Mat3 AxisRotation(int axis, double angle);

/// target.angleRotation := Rz(a[2]) Ry(a[1]) Rx(a[0]); an angle below
/// 0.000005 in magnitude counts as 0. source.angleRotation is scratch.
void RotateByAngles(OrientModel& source, OrientModel& target, const double a[3]);

/// Extents of R * points: the box of the rotated points and the origin,
/// rounded to 0.001 per axis. When rotated is given it receives the points.
Vec3 RotatedExtents(const Mat3& rotation, const Points& points, Points* rotated);

/// source.scratch := target.resultRotation * target.points; target.extents from
/// it; returns the z extent.
double MeasureExtents(OrientModel& source, OrientModel& target);

/// Rows of the result rotation each followed by 0, then the offset and 1.
ResultMatrix MakeResultMatrix(const OrientModel& model);

/// The identity result.
inline constexpr ResultMatrix kIdentityResult = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace jov::orient
