#include "RotationOps.h"

#include <algorithm>
#include <cmath>

#include "Rounding.h"

namespace jov::orient {

Mat3 AxisRotation(int axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    Mat3 m;
    switch (axis) {
        case 0:
            m << 1, 0, 0, 0, c, -s, 0, s, c;
            break;
        case 1:
            m << c, 0, s, 0, 1, 0, -s, 0, c;
            break;
        default:
            m << c, -s, 0, s, c, 0, 0, 0, 1;
            break;
    }
    return m;
}

void RotateByAngles(OrientModel& source, OrientModel& target, const double a[3]) {
    target.angleRotation.setIdentity();
    for (int i = 0; i < 3; ++i) {
        source.angleRotation.setIdentity();
        if (std::round(a[i] * 100000.0) != 0) source.angleRotation = AxisRotation(i, a[i]);
        const Mat3 product = source.angleRotation * target.angleRotation;
        target.angleRotation = product;
    }
}

Vec3 RotatedExtents(const Mat3& r, const Points& points, Points* rotated) {
    // One explicit loop, the same sums in the same order everywhere, so that a
    // rotation always gives the same extents.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    const Eigen::Index n = points.cols();
    if (rotated) rotated->resize(3, n);
    for (Eigen::Index j = 0; j < n; ++j) {
        const double x = points(0, j), y = points(1, j), z = points(2, j);
        for (int k = 0; k < 3; ++k) {
            const double v = r(k, 0) * x + r(k, 1) * y + r(k, 2) * z;
            if (rotated) (*rotated)(k, j) = v;
            if (v > hi[k]) hi[k] = v;
            if (v < lo[k]) lo[k] = v;
        }
    }
    // A rotation that is not a number gives extents that are not numbers.
    Vec3 e;
    for (int k = 0; k < 3; ++k) {
        const double span = r.row(k).allFinite() ? hi[k] - lo[k] : std::nan("");
        e[k] = RoundTo(span, 1000.0);
    }
    return e;
}

double MeasureExtents(OrientModel& source, OrientModel& target) {
    target.extents = RotatedExtents(target.resultRotation, target.points, &source.scratch);
    return target.extents.z();
}

ResultMatrix MakeResultMatrix(const OrientModel& model) {
    ResultMatrix m{};
    m[3] = m[7] = m[11] = 0;
    m[15] = 1;
    for (int k = 0; k <= model.dimension && k <= 3; ++k) {
        if (k < 3) {
            for (int c = 0; c < 3; ++c)
                m[4 * k + c] = static_cast<float>(model.resultRotation(k, c));
        } else {
            for (int c = 0; c < 3; ++c) m[12 + c] = static_cast<float>(model.offset[c]);
        }
    }
    return m;
}

}  // namespace jov::orient
