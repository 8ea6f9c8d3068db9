#include "RotationOps.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Rounding.h"
#include "platform/PortableMath.h"

namespace jov::orient {

Mat3 AxisRotation(int axis, double angle) {
    // Not the C library's: its result follows the processor's features.
    double s, c;
    platform::PortableSinCos(angle, s, c);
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

namespace {

// Running bounds of rotated points. A bound moves only to a strictly larger
// (smaller) value, so not-a-number coordinates never enter, zeros keep the
// sign they start with, and the bounds of any split of the points, merged
// the same way, are those of one pass.
struct Bounds {
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    void Take(const double v[3]) {
        for (int k = 0; k < 3; ++k) {
            hi[k] = std::max(hi[k], v[k]);
            lo[k] = std::min(lo[k], v[k]);
        }
    }
    void Merge(const Bounds& b) {
        Take(b.lo);
        Take(b.hi);
    }
};

// The bounds of points [begin, end) turned by the rows r (9 values), written
// to out when given; the same products and sums as one point at a time.
Bounds RangeBounds(const double* r, const double* in, double* out, std::ptrdiff_t begin,
                   std::ptrdiff_t end) {
    Bounds b;
    std::ptrdiff_t j = begin;
#if defined(__SSE2__)
    // Two points at a time: the lanes hold the x, y and z of both.
    // max_pd(v, hi) is v > hi ? v : hi, min_pd(v, lo) is v < lo ? v : lo:
    // the scalar rules exactly.
    __m128d rows[9];
    for (int k = 0; k < 9; ++k) rows[k] = _mm_set1_pd(r[k]);
    __m128d lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = _mm_setzero_pd();
    for (; j + 2 <= end; j += 2) {
        const double* p = in + 3 * j;
        const __m128d a = _mm_loadu_pd(p), c = _mm_loadu_pd(p + 2), e = _mm_loadu_pd(p + 4);
        const __m128d x = _mm_shuffle_pd(a, c, 2), y = _mm_shuffle_pd(a, e, 1),
                      z = _mm_shuffle_pd(c, e, 2);
        __m128d v[3];
        for (int k = 0; k < 3; ++k) {
            v[k] =
                _mm_add_pd(_mm_add_pd(_mm_mul_pd(rows[3 * k], x), _mm_mul_pd(rows[3 * k + 1], y)),
                           _mm_mul_pd(rows[3 * k + 2], z));
            hi[k] = _mm_max_pd(v[k], hi[k]);
            lo[k] = _mm_min_pd(v[k], lo[k]);
        }
        if (out) {
            double* o = out + 3 * j;
            _mm_storeu_pd(o, _mm_unpacklo_pd(v[0], v[1]));
            _mm_storeu_pd(o + 2, _mm_shuffle_pd(v[2], v[0], 2));
            _mm_storeu_pd(o + 4, _mm_unpackhi_pd(v[1], v[2]));
        }
    }
    for (int lane = 0; lane < 2; ++lane) {
        Bounds l;
        for (int k = 0; k < 3; ++k) {
            double los[2], his[2];
            _mm_storeu_pd(los, lo[k]);
            _mm_storeu_pd(his, hi[k]);
            l.lo[k] = los[lane];
            l.hi[k] = his[lane];
        }
        b.Merge(l);
    }
#endif
    for (; j < end; ++j) {
        const double x = in[3 * j], y = in[3 * j + 1], z = in[3 * j + 2];
        const double v[3] = {r[0] * x + r[1] * y + r[2] * z, r[3] * x + r[4] * y + r[5] * z,
                             r[6] * x + r[7] * y + r[8] * z};
        if (out) out[3 * j] = v[0], out[3 * j + 1] = v[1], out[3 * j + 2] = v[2];
        b.Take(v);
    }
    return b;
}

}  // namespace

Vec3 RotatedExtents(const Mat3& r, const Points& points, Points* rotated) {
    const Eigen::Index n = points.cols();
    if (rotated) rotated->resize(3, n);
    const double* in = points.data();
    double* out = rotated ? rotated->data() : nullptr;
    const double rows[9] = {r(0, 0), r(0, 1), r(0, 2), r(1, 0), r(1, 1),
                            r(1, 2), r(2, 0), r(2, 1), r(2, 2)};
    Bounds bounds;
    if (n < 65536) {
        bounds = RangeBounds(rows, in, out, 0, n);
    } else {
        // One range per thread of the team the load leaves.
#pragma omp parallel
        {
            const std::ptrdiff_t team = omp_get_num_threads(), t = omp_get_thread_num();
            const Bounds part = RangeBounds(rows, in, out, n * t / team, n * (t + 1) / team);
#pragma omp critical
            bounds.Merge(part);
        }
    }
    // A rotation that is not a number gives extents that are not numbers.
    Vec3 e;
    for (int k = 0; k < 3; ++k) {
        const double span = r.row(k).allFinite() ? bounds.hi[k] - bounds.lo[k] : std::nan("");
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
