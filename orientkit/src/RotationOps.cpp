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
    // Minima and maxima are exact, so splitting the points among threads
    // gives the same extents.
    double lo0 = 0, lo1 = 0, lo2 = 0, hi0 = 0, hi1 = 0, hi2 = 0;
    const Eigen::Index n = points.cols();
    if (rotated) rotated->resize(3, n);
    const double* in = points.data();
    double* out = rotated ? rotated->data() : nullptr;
    const double r00 = r(0, 0), r01 = r(0, 1), r02 = r(0, 2), r10 = r(1, 0), r11 = r(1, 1),
                 r12 = r(1, 2), r20 = r(2, 0), r21 = r(2, 1), r22 = r(2, 2);
#pragma omp parallel for schedule(static) if (n >= 65536) reduction(min              \
                                                                    : lo0, lo1, lo2) \
    reduction(max                                                                    \
              : hi0, hi1, hi2)
    for (Eigen::Index j = 0; j < n; ++j) {
        const double x = in[3 * j], y = in[3 * j + 1], z = in[3 * j + 2];
        const double v0 = r00 * x + r01 * y + r02 * z;
        const double v1 = r10 * x + r11 * y + r12 * z;
        const double v2 = r20 * x + r21 * y + r22 * z;
        if (out) out[3 * j] = v0, out[3 * j + 1] = v1, out[3 * j + 2] = v2;
        hi0 = std::max(hi0, v0), hi1 = std::max(hi1, v1), hi2 = std::max(hi2, v2);
        lo0 = std::min(lo0, v0), lo1 = std::min(lo1, v1), lo2 = std::min(lo2, v2);
    }
    const double lo[3] = {lo0, lo1, lo2}, hi[3] = {hi0, hi1, hi2};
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
