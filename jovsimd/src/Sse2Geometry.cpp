// Geometry routines in four-lane SSE2: one point per vector, or four
// triangles per batch for the ray tests. Loads of the last point of an array
// read exactly three floats; stores never pass the caller's last element.
#include "Kernels.h"

#if JOVSIMD_HAVE_SSE2
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "ScalarMath.h"

namespace jovsimd::sse2 {
namespace {

// Bits 0..2 of a _mm_movemask_ps result, one each for x, y and z. In a point vector lane 3 is
// filler that can compare either way or even be NaN, so a decision on such a vector has to drop
// bit 3 with this mask.
constexpr int kXyzMask = 0x7;

// Three floats into lanes 0..2, lane 3 = 0, without reading past p[2].
// (memcpy keeps the two-float moves free of type punning; it compiles to movsd.)
inline __m128 Load3(const float* p) {
    // The double only carries the bits of x and y; no arithmetic is done on it, so both floats
    // arrive unchanged.
    double xy;
    std::memcpy(&xy, p, sizeof xy);
    return _mm_movelh_ps(_mm_castpd_ps(_mm_set_sd(xy)), _mm_load_ss(p + 2));
}

// Writes x and y as one 64-bit move and z alone, so lane 3 never reaches memory and p may be the
// last point of an array.
inline void Store3(float* p, __m128 v) {
    const double xy = _mm_cvtsd_f64(_mm_castps_pd(v));
    std::memcpy(p, &xy, sizeof xy);
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}

// Goes through memory because lane is a run-time value, while SSE shuffles take their lane numbers
// as constants.
inline float Lane(__m128 v, int lane) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return f[lane];
}

// The matrix as vectors loaded once per call: each coordinate scales one row and the products are
// summed. Four floats are read from each of r0, r1 and r2, so lane 3 of a result mixes their
// fourth floats and is not a coordinate.
struct Rows {
    __m128 r0, r1, r2, t;

    // _mm_set_ps takes lane 3 first, so the translation lands as x, y, z in lanes 0..2, with 1 in
    // lane 3.
    explicit Rows(const Matrix& m)
        : r0(_mm_loadu_ps(m.r0)),
          r1(_mm_loadu_ps(m.r1)),
          r2(_mm_loadu_ps(m.r2)),
          t(_mm_set_ps(1.0f, m.r3[2], m.r3[1], m.r3[0])) {}

    // Adds in the same order as LinearLane. Float addition is not associative, so regrouping could
    // change the last bits against the scalar helpers.
    __m128 Linear(float x, float y, float z) const {
        return _mm_add_ps(
            _mm_add_ps(_mm_mul_ps(_mm_set1_ps(x), r0), _mm_mul_ps(_mm_set1_ps(y), r1)),
            _mm_mul_ps(_mm_set1_ps(z), r2));
    }
    // The translation is added last, which gives the grouping of WorldLane.
    __m128 World(float x, float y, float z) const { return _mm_add_ps(Linear(x, y, z), t); }
    __m128 World(const float* p) const { return World(p[0], p[1], p[2]); }
};

// ---- Ray batches: four triangles in struct-of-arrays form ----

struct Lanes3 {
    // Lane i of x, y and z together is one corner or vector of triangle i in the batch, so one
    // operation on this type serves four triangles.
    __m128 x, y, z;
};

inline Lanes3 Sub(const Lanes3& a, const Lanes3& b) {
    return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}
inline __m128 Dot(const Lanes3& a, const Lanes3& b) {
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}
inline Lanes3 Cross(const Lanes3& a, const Lanes3& b) {
    return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)),
            _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
            _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}

// Lane results: t where the lane's triangle is hit, -1 where it is missed.
inline __m128 RayLanes(const Lanes3& p0, const Lanes3& p1, const Lanes3& p2, const Lanes3& o,
                       const Lanes3& d) {
    // This is the Möller-Trumbore test, run on four lanes without branches; failed conditions
    // gather in miss. u and v are the barycentric weights of p1 and p2, and t is the distance in
    // units of the length of d.
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const Lanes3 e1 = Sub(p1, p0), e2 = Sub(p2, p0);
    const Lanes3 p = Cross(d, e2);
    const __m128 det = Dot(e1, p);
    // A det of zero gives infinity or NaN here. The det test below marks such a lane as a miss, so
    // those values do not reach the result.
    const __m128 inv = _mm_div_ps(one, det);
    const Lanes3 s = Sub(o, p0);
    const __m128 u = _mm_mul_ps(Dot(s, p), inv);
    const Lanes3 q = Cross(s, e1);
    const __m128 v = _mm_mul_ps(Dot(d, q), inv);
    const __m128 t = _mm_mul_ps(Dot(e2, q), inv);
    // Both signs of det pass, so a triangle is hit from either side. Only a det strictly between
    // the two tolerances, from a nearly parallel ray or a tiny triangle, is a miss.
    __m128 miss = _mm_and_ps(_mm_cmpgt_ps(det, _mm_set1_ps(-kDetTolerance)),
                             _mm_cmplt_ps(det, _mm_set1_ps(kDetTolerance)));
    miss = _mm_or_ps(miss, _mm_cmplt_ps(u, zero));
    miss = _mm_or_ps(miss, _mm_cmpgt_ps(u, one));
    miss = _mm_or_ps(miss, _mm_cmplt_ps(v, zero));
    // u = 0.7 and v = 0.6 pass their own tests, but their sum of 1.3 puts the point beyond the
    // edge from p1 to p2.
    miss = _mm_or_ps(miss, _mm_cmpgt_ps(_mm_add_ps(u, v), one));
    miss = _mm_or_ps(miss, _mm_cmplt_ps(t, zero));
    // SSE2 lane select: miss ? -1 : t.
    return _mm_or_ps(_mm_and_ps(miss, _mm_set1_ps(-1.0f)), _mm_andnot_ps(miss, t));
}

// Walks the soup in batches of four triangles; calls visit(results, start,
// hitMask) for each batch with a lane result >= 0 among its filled lanes, and
// stops when visit returns true.
template <typename Visit>
void ForEachHitBatch(const float* soup, int vertexCount, const Matrix* matrix, const float* origin,
                     const float* direction, Visit visit) {
    // Leftover vertices are ignored: 11 vertices give 3 triangles.
    const int triangles = vertexCount / 3;
    if (triangles <= 0) return;
    const Lanes3 o = {_mm_set1_ps(origin[0]), _mm_set1_ps(origin[1]), _mm_set1_ps(origin[2])};
    const Lanes3 d = {_mm_set1_ps(direction[0]), _mm_set1_ps(direction[1]),
                      _mm_set1_ps(direction[2])};
    alignas(16) float batch[9][4];
    for (int start = 0; start < triangles; start += 4) {
        const int lanes = std::min(4, triangles - start);
        Lanes3 c[3];
        // The test is strict because the last corner load reads floats 33..36 of the batch, and
        // float 36 is the x of the next triangle. With 8 triangles, start 0 qualifies, while start
        // 4 takes the other path although its batch is full.
        if (start + 4 < triangles) {
            // A full batch with soup after it: each corner is one four-float
            // load (the fourth float belongs to the next corner), transposed
            // into x, y and z lanes.
            const float* t = soup + static_cast<std::int64_t>(start) * 9;
            for (int k = 0; k < 3; ++k) {
                __m128 a = _mm_loadu_ps(t + 3 * k), b = _mm_loadu_ps(t + 9 + 3 * k),
                       e = _mm_loadu_ps(t + 18 + 3 * k), f = _mm_loadu_ps(t + 27 + 3 * k);
                // Afterwards a, b and e hold x, y and z of corner k for four triangles; f holds
                // the stray fourth floats and is dropped.
                _MM_TRANSPOSE4_PS(a, b, e, f);
                c[k] = {a, b, e};
            }
        } else {
            // The last batch: exactly the floats of its triangles, empty lanes 0.
            for (int lane = 0; lane < lanes; ++lane) {
                const float* t = soup + static_cast<std::int64_t>(start + lane) * 9;
                for (int k = 0; k < 9; ++k) batch[k][lane] = t[k];
            }
            // An empty lane gets three equal corners, so its det is 0 and it misses. Clearing also
            // keeps uninitialised floats of batch out of the arithmetic.
            for (int lane = lanes; lane < 4; ++lane) {
                for (int k = 0; k < 9; ++k) batch[k][lane] = 0.0f;
            }
            for (int k = 0; k < 3; ++k) {
                c[k] = {_mm_load_ps(batch[3 * k]), _mm_load_ps(batch[3 * k + 1]),
                        _mm_load_ps(batch[3 * k + 2])};
            }
        }
        // Without a matrix the corners are used as they are, so the ray must be in the space of
        // the soup; with one, the ray is in world space.
        if (matrix) {
            // World corners lane by lane: ((x*r0 + y*r1) + z*r2) + r3.
            const Matrix& m = *matrix;
            for (auto& p : c) {
                // The new corner is built in w because each output axis needs the old x, y and z
                // of p.
                Lanes3 w;
                __m128* out[3] = {&w.x, &w.y, &w.z};
                for (int a = 0; a < 3; ++a) {
                    *out[a] =
                        _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(p.x, _mm_set1_ps(m.r0[a])),
                                                         _mm_mul_ps(p.y, _mm_set1_ps(m.r1[a]))),
                                              _mm_mul_ps(p.z, _mm_set1_ps(m.r2[a]))),
                                   _mm_set1_ps(m.r3[a]));
                }
                p = w;
            }
        }
        const __m128 results = RayLanes(c[0], c[1], c[2], o, d);
        // Compare rather than test sign bits: a hit at -0 counts like one at 0.
        const int mask =
            _mm_movemask_ps(_mm_cmpge_ps(results, _mm_setzero_ps())) & ((1 << lanes) - 1);
        // Bits past the filled lanes are already cleared, so visit gets real triangles and a
        // non-zero mask. A NaN t fails the >= compare and does not count as a hit.
        if (mask && visit(results, start, mask)) return;
    }
}

// Works bit by bit, so each lane of mask must be all ones or all zeros, as the SSE compares
// produce.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Lane-wise form of the scalar SlabOnFace: where inv is infinite, a NaN end
// (segment resting on a face of an axis it does not move on) takes the
// opposite infinity of the other end, -inf / +inf when both are NaN.
inline void SlabOnFace(__m128& t1, __m128& t2, __m128 inv) {
    // -0.0f has only the sign bit set: andnot with it gives the absolute value, and xor flips the
    // sign.
    const __m128 sign = _mm_set1_ps(-0.0f), inf = _mm_set1_ps(__builtin_inff());
    const __m128 still = _mm_cmpeq_ps(_mm_andnot_ps(sign, inv), inf);
    const __m128 n1 = _mm_and_ps(_mm_cmpunord_ps(t1, t1), still);
    const __m128 n2 = _mm_and_ps(_mm_cmpunord_ps(t2, t2), still);
    // Leaves early when x, y and z need no repair. Lane 3 must not count: with vectors from Load3
    // it is 0 * inf, a NaN in itself.
    if (!(_mm_movemask_ps(_mm_or_ps(n1, n2)) & kXyzMask)) return;
    // a and b are both worked out from the old ends before either is stored. A start at 2 against
    // a slab from 2 to 5 with inv = +inf gives t1 = NaN and t2 = +inf; t1 becomes -inf, and the
    // axis accepts every t.
    const __m128 a = Select(n1, Select(n2, _mm_xor_ps(inf, sign), _mm_xor_ps(t2, sign)), t1);
    const __m128 b = Select(n2, Select(n1, inf, _mm_xor_ps(t1, sign)), t2);
    t1 = a;
    t2 = b;
}

// Slab test of a + t*d, t in [0, 1], given 1/d, against box lo/hi (lanes 0..2).
inline bool SegmentHitsBox(__m128 a, __m128 inv, __m128 lo, __m128 hi) {
    __m128 t1 = _mm_mul_ps(_mm_sub_ps(lo, a), inv);
    __m128 t2 = _mm_mul_ps(_mm_sub_ps(hi, a), inv);
    SlabOnFace(t1, t2, inv);
    // Orders the ends on each axis, which covers negative directions and swapped box corners. It
    // has to follow SlabOnFace, because _mm_min_ps and _mm_max_ps return their second operand when
    // either one is NaN.
    const __m128 tlo = _mm_min_ps(t1, t2);
    const __m128 thi = _mm_max_ps(t1, t2);
    const __m128 out =
        _mm_or_ps(_mm_cmplt_ps(thi, _mm_setzero_ps()), _mm_cmpgt_ps(tlo, _mm_set1_ps(1.0f)));
    // One axis whose slab is left before t = 0 or entered after t = 1 is enough to rule the box
    // out.
    if (_mm_movemask_ps(out) & kXyzMask) return false;
    // The segment must be in all three slabs at once, so the latest entry is held against the
    // earliest exit. From (0,0,0) along (4,4,4), a box from (1,3,0) to (2,4,4) gives 0.25..0.5 on
    // x and 0.75..1 on y: 0.75 <= 0.5 fails, though each axis alone overlaps [0, 1].
    const __m128 enter =
        _mm_max_ss(_mm_max_ss(tlo, _mm_shuffle_ps(tlo, tlo, 1)), _mm_shuffle_ps(tlo, tlo, 2));
    const __m128 exit =
        _mm_min_ss(_mm_min_ss(thi, _mm_shuffle_ps(thi, thi, 1)), _mm_shuffle_ps(thi, thi, 2));
    // Equality counts as a hit, so touching an edge or corner of the box is enough.
    return _mm_cvtss_f32(enter) <= _mm_cvtss_f32(exit);
}

// A zero component gives infinity, and that is how SlabOnFace recognises an axis without movement.
// Substituting a large finite number would switch that repair off.
inline __m128 Reciprocal(__m128 d) {
    return _mm_div_ps(_mm_set1_ps(1.0f), d);
}

}  // namespace

void MinMax(const float* values, int count, float* minimum, float* maximum) {
    // An empty input leaves both outputs as they were.
    if (count <= 0) return;
    float mn, mx;
    int folded;
    if (count >= 4) {
        __m128 lmin = _mm_loadu_ps(values), lmax = lmin;
        // Rounds down to a multiple of four: 10 values give 8, and the last two go through the
        // scalar loop.
        folded = count / 4 * 4;
        for (int i = 4; i < folded; i += 4) {
            const __m128 v = _mm_loadu_ps(values + i);
            lmin = _mm_min_ps(lmin, v);
            lmax = _mm_max_ps(lmax, v);
        }
        // Each shuffle brings lane 1, 2 or 3 down to lane 0, the only lane _mm_min_ss compares.
        __m128 m = _mm_min_ss(lmin, _mm_shuffle_ps(lmin, lmin, 1));
        m = _mm_min_ss(m, _mm_shuffle_ps(lmin, lmin, 2));
        m = _mm_min_ss(m, _mm_shuffle_ps(lmin, lmin, 3));
        __m128 x = _mm_max_ss(lmax, _mm_shuffle_ps(lmax, lmax, 1));
        x = _mm_max_ss(x, _mm_shuffle_ps(lmax, lmax, 2));
        x = _mm_max_ss(x, _mm_shuffle_ps(lmax, lmax, 3));
        mn = _mm_cvtss_f32(m);
        mx = _mm_cvtss_f32(x);
    } else {
        // Too few values for a vector load, so the first one is the seed and the loop below starts
        // at index 1.
        mn = mx = values[0];
        folded = 1;
    }
    for (int i = folded; i < count; ++i) {
        if (values[i] < mn) mn = values[i];
        if (values[i] > mx) mx = values[i];
    }
    *minimum = mn;
    *maximum = mx;
}

void BoundingBox(const Matrix& m, const float* points, int count, float box[6]) {
    const Rows rows(m);
    __m128 lo = _mm_setzero_ps(), hi = lo;
    // Without points lo and hi stay 0, and the box shrinks to the translation itself.
    if (count > 0) {
        lo = hi = rows.Linear(points[0], points[1], points[2]);
        for (std::int64_t i = 1; i < count; ++i) {
            const float* p = points + i * 3;
            const __m128 l = rows.Linear(p[0], p[1], p[2]);
            lo = _mm_min_ps(lo, l);
            hi = _mm_max_ps(hi, l);
        }
    }
    // The translation goes on at the end only.
    lo = _mm_add_ps(lo, rows.t);
    hi = _mm_add_ps(hi, rows.t);
    for (int k = 0; k < 3; ++k) {
        // The result is interleaved by axis: min x, max x, min y, max y, min z, max z.
        box[2 * k] = Lane(lo, k);
        box[2 * k + 1] = Lane(hi, k);
    }
}

void ToWorld(const Matrix& m, const float* in, float* out, int count) {
    if (count <= 0) return;
    const Rows rows(m);
    float x = in[0], y = in[1], z = in[2];
    for (std::int64_t i = 0; i + 1 < count; ++i) {
        const __m128 w = rows.World(x, y, z);
        // Read the next point before the four-float store lands on its x, so
        // that in and out may be the same array.
        x = in[i * 3 + 3];
        y = in[i * 3 + 4];
        z = in[i * 3 + 5];
        _mm_storeu_ps(out + i * 3, w);
    }
    // The last point goes through Store3, since a four-float store would write past the end of
    // out. The stray float of each earlier store is overwritten by the point after it.
    Store3(out + static_cast<std::int64_t>(count - 1) * 3, rows.World(x, y, z));
}

void ToWorld(const Matrix& m, const float* in, double* out, int count) {
    const Rows rows(m);
    for (std::int64_t i = 0; i < count; ++i) {
        const __m128 w = rows.World(in + i * 3);
        // _mm_cvtps_pd converts only lanes 0 and 1, so z is moved down for a second conversion.
        // The sums are made in float and widened afterwards, and exactly three doubles are written
        // per point.
        _mm_storeu_pd(out + i * 3, _mm_cvtps_pd(w));
        _mm_store_sd(out + i * 3 + 2, _mm_cvtps_pd(_mm_movehl_ps(w, w)));
    }
}

bool RayNearest(const float* soup, int vertexCount, const Matrix* matrix, const float* origin,
                const float* direction, int& hitIndex, float& hitDistance) {
    // Stays at this value when nothing is hit. hitIndex is then left untouched, so it may be read
    // only after a true result.
    hitDistance = kLargestFloat;
    bool hit = false;
    ForEachHitBatch(soup, vertexCount, matrix, origin, direction,
                    [&](__m128 results, int start, int mask) {
                        alignas(16) float r[4];
                        _mm_store_ps(r, results);
                        int best = -1;
                        for (int lane = 0; lane < 4; ++lane) {
                            // mask has at least one bit set, so best ends at 0 or more. The strict
                            // < here and below keeps the lowest triangle index when distances are
                            // equal.
                            if ((mask >> lane & 1) && (best < 0 || r[lane] < r[best])) best = lane;
                        }
                        if (r[best] < hitDistance) {
                            hitDistance = r[best];
                            // A triangle index, not a vertex index: start 4 and lane 2 give 6.
                            hitIndex = start + best;
                            hit = true;
                        }
                        // The walk goes on, since a later batch may hold a nearer hit.
                        return false;
                    });
    return hit;
}

bool RayAny(const float* soup, int vertexCount, const Matrix* matrix, const float* origin,
            const float* direction) {
    bool hit = false;
    ForEachHitBatch(soup, vertexCount, matrix, origin, direction, [&](__m128, int, int) {
        hit = true;
        // One hit settles the answer, so the walk ends with this batch and no distances are
        // compared.
        return true;
    });
    return hit;
}

void SegmentBoxes(bool* hits, const float* start, const float* end, const float* first,
                  const float* second, int count) {
    if (count <= 0) return;  // no box: the segment is not read
    const __m128 s = Load3(start);
    // The direction is the same for all boxes, so the division is done once.
    const __m128 inv = Reciprocal(_mm_sub_ps(Load3(end), s));
    for (std::int64_t i = 0; i < count; ++i) {
        // Entries are only ever set to true; a miss leaves hits[i] as it was, so results add up
        // over calls unless the caller clears the array.
        if (SegmentHitsBox(s, inv, Load3(first + i * 3), Load3(second + i * 3))) hits[i] = true;
    }
}

void SubCubes(bool* flags, const float* soup, int vertexCount, const SubCubeGrid& grid,
              const Matrix& m) {
    // SubCubeRange clips to nx - 1, ny - 1 and count - 1, which are real cells only when all three
    // sizes are positive.
    if (grid.count <= 0 || grid.nx <= 0 || grid.ny <= 0) return;
    const Rows rows(m);
    const int triangles = vertexCount / 3;
    for (std::int64_t tri = 0; tri < triangles; ++tri) {
        const float* t = soup + tri * 9;
        const __m128 c[3] = {rows.World(t), rows.World(t + 3), rows.World(t + 6)};
        const __m128 tmin = _mm_min_ps(_mm_min_ps(c[0], c[1]), c[2]);
        const __m128 tmax = _mm_max_ps(_mm_max_ps(c[0], c[1]), c[2]);
        alignas(16) float lo[4], hi[4];
        _mm_store_ps(lo, tmin);
        _mm_store_ps(hi, tmax);
        int first, last;
        // The range is a run of linear indices with x fastest, so it can include cubes beside the
        // triangle box. In layers of 10 x 10, cells (2,3) to (4,5) of layer 0 give 32..54, which
        // takes in 39, the cell (9,3). The tests below sort those out.
        if (!SubCubeRange(lo, hi, grid.origin, grid.size, grid.nx, grid.ny, grid.count, first,
                          last)) {
            continue;
        }
        for (int k = first; k <= last; ++k) {
            const __m128 cmin = Load3(grid.minCorners + static_cast<std::int64_t>(k) * 3);
            const __m128 cmax = Load3(grid.maxCorners + static_cast<std::int64_t>(k) * 3);
            const __m128 apart = _mm_or_ps(_mm_cmplt_ps(tmax, cmin), _mm_cmplt_ps(cmax, tmin));
            // Lane 3 has to be masked off: when the fourth floats of the matrix rows are 0, it
            // compares the 1 from Rows with the 0 from Load3 and would call every cube apart.
            if (_mm_movemask_ps(apart) & kXyzMask) continue;
            const __m128 inside = _mm_and_ps(_mm_cmple_ps(cmin, tmin), _mm_cmple_ps(tmax, cmax));
            // A triangle box that lies wholly in one cube, faces included, needs no edge tests and
            // no further cubes.
            if ((_mm_movemask_ps(inside) & kXyzMask) == kXyzMask) {
                flags[k] = true;
                break;
            }
            const int edges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            for (const auto& edge : edges) {
                const __m128 a = c[edge[0]];
                const __m128 inv = Reciprocal(_mm_sub_ps(c[edge[1]], a));
                // Starts at k because the cubes before it were found apart from the triangle box.
                // The reciprocal above is shared by all cubes tested for this edge.
                for (int j = k; j <= last; ++j) {
                    if (SegmentHitsBox(a, inv,
                                       Load3(grid.minCorners + static_cast<std::int64_t>(j) * 3),
                                       Load3(grid.maxCorners + static_cast<std::int64_t>(j) * 3))) {
                        flags[j] = true;
                    }
                }
            }
            // The edge loops have already gone through to last, so the outer walk ends at the
            // first cube that overlaps.
            break;
        }
    }
}

void PointsUnder(bool* grid, int width, int height, const float* soup, int vertexCount, float ox,
                 float oy, const Matrix& m) {
    if (width <= 0 || height <= 0) return;
    // The grid is cleared here, unlike the flags of SubCubes, so the result covers this soup
    // alone.
    std::fill(grid, grid + static_cast<std::int64_t>(width) * height, false);
    const Rows rows(m);
    // Lanes are listed from 3 down to 0: ox is taken from x, oy from y, and z is unchanged.
    const __m128 local = _mm_set_ps(0.0f, 0.0f, oy, ox);
    const __m128i steps = _mm_set_epi32(3, 2, 1, 0);
    const int triangles = vertexCount / 3;
    for (std::int64_t tri = 0; tri < triangles; ++tri) {
        float x[3], y[3];
        for (int k = 0; k < 3; ++k) {
            const __m128 w = _mm_sub_ps(rows.World(soup + tri * 9 + k * 3), local);
            x[k] = Lane(w, 0);
            y[k] = Lane(w, 1);
            // Corners are marked before the range check and with their own rounding, so a triangle
            // that covers no grid point can still leave a mark.
            MarkCornerCell(grid, width, height, x[k], y[k]);
        }
        int i0, i1, j0, j1;
        // Both ranges are clipped to the grid, which keeps the row writes below in bounds. The
        // upper end is rounded up: x from 1.2 to 2.5 gives columns 1..3 if the grid is wide
        // enough.
        if (!GridCellRange(LaneMin(LaneMin(x[0], x[1]), x[2]), LaneMax(LaneMax(x[0], x[1]), x[2]),
                           width, i0, i1) ||
            !GridCellRange(LaneMin(LaneMin(y[0], y[1]), y[2]), LaneMax(LaneMax(y[0], y[1]), y[2]),
                           height, j0, j1)) {
            continue;
        }
        const __m128 x0 = _mm_set1_ps(x[0]), x1 = _mm_set1_ps(x[1]), x2 = _mm_set1_ps(x[2]);
        const __m128 zero = _mm_setzero_ps();
        for (int j = j0; j <= j1; ++j) {
            const __m128 fj = _mm_set1_ps(static_cast<float>(j));
            // j - y terms are the same for the whole row.
            const __m128 dy0 = _mm_sub_ps(fj, _mm_set1_ps(y[0]));
            const __m128 dy1 = _mm_sub_ps(fj, _mm_set1_ps(y[1]));
            const __m128 dy2 = _mm_sub_ps(fj, _mm_set1_ps(y[2]));
            bool* row = grid + static_cast<std::int64_t>(j) * width;
            // Four grid points per step; the last step masks the lanes past i1.
            for (int i = i0; i <= i1; i += 4) {
                const __m128 fi = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(i), steps));
                const __m128 dx0 = _mm_sub_ps(fi, x0), dx1 = _mm_sub_ps(fi, x1),
                             dx2 = _mm_sub_ps(fi, x2);
                // The sign of each value tells on which side of that edge the grid point lies;
                // equal signs on all three put it inside.
                const __m128 e01 = _mm_sub_ps(_mm_mul_ps(dx0, dy1), _mm_mul_ps(dx1, dy0));
                const __m128 e12 = _mm_sub_ps(_mm_mul_ps(dx1, dy2), _mm_mul_ps(dx2, dy1));
                const __m128 e20 = _mm_sub_ps(_mm_mul_ps(dx2, dy0), _mm_mul_ps(dx0, dy2));
                // Either winding works, but zero counts only with the negative side. For corners
                // (0,0), (2,0), (0,2) the point (1,0) gives 0, 2 and 2 and is not marked here;
                // with the winding reversed it is.
                const __m128 allLe =
                    _mm_and_ps(_mm_and_ps(_mm_cmple_ps(e01, zero), _mm_cmple_ps(e12, zero)),
                               _mm_cmple_ps(e20, zero));
                const __m128 allGt =
                    _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(e01, zero), _mm_cmpgt_ps(e12, zero)),
                               _mm_cmpgt_ps(e20, zero));
                const int under = _mm_movemask_ps(_mm_or_ps(allLe, allGt));
                // With i0 = 3 and i1 = 8 the second step starts at 7 and has two lanes left.
                // Writing the other two would leave the range and could run past the row.
                const int lanes = std::min(4, i1 - i + 1);
                for (int lane = 0; lane < lanes; ++lane) {
                    if (under >> lane & 1) row[i + lane] = true;
                }
            }
        }
    }
}

void TriangleBoxes(const float* soup, int vertexCount, float* minimum, float* maximum,
                   const Matrix& m) {
    const Rows rows(m);
    const int triangles = vertexCount / 3;
    for (std::int64_t tri = 0; tri < triangles; ++tri) {
        const float* t = soup + tri * 9;
        const __m128 c0 = rows.World(t), c1 = rows.World(t + 3), c2 = rows.World(t + 6);
        // Three floats per triangle go to each output, and Store3 keeps the last write inside an
        // array of exactly that size.
        Store3(minimum + tri * 3, _mm_min_ps(_mm_min_ps(c0, c1), c2));
        Store3(maximum + tri * 3, _mm_max_ps(_mm_max_ps(c0, c1), c2));
    }
}

void TriangleBoxesWorld(const float* soup, int vertexCount, float* world, float* minimum,
                        float* maximum, const Matrix& m) {
    // Must run first, since the boxes are taken from the stored points. It writes leftover
    // vertices too, so world needs vertexCount * 3 floats.
    ToWorld(m, soup, world, vertexCount);
    const int triangles = vertexCount / 3;
    for (std::int64_t tri = 0; tri < triangles; ++tri) {
        const float* w = world + tri * 9;
        const __m128 c0 = Load3(w), c1 = Load3(w + 3), c2 = Load3(w + 6);
        Store3(minimum + tri * 3, _mm_min_ps(_mm_min_ps(c0, c1), c2));
        Store3(maximum + tri * 3, _mm_max_ps(_mm_max_ps(c0, c1), c2));
    }
}

int IsInside(float x, float y, const float* soup, int floatCount) {
    // Lanes 0..2 hold e0, e1, e2: (x - Xa)(y - Yb) - (x - Xb)(y - Ya) for the
    // edges (0, 1), (1, 2), (2, 0).
    const __m128 px = _mm_set1_ps(x), py = _mm_set1_ps(y);
    // The count is in floats here, not vertices: nine make a triangle, and an incomplete one at
    // the end is skipped.
    for (std::int64_t off = 0; off + 9 <= floatCount; off += 9) {
        const float* t = soup + off;
        // Arguments run from lane 3 down, so corner 0 is in lane 0. The z values t[2], t[5] and
        // t[8] are not read, as the test is made in the xy plane.
        const __m128 xa = _mm_set_ps(0.0f, t[6], t[3], t[0]);
        const __m128 ya = _mm_set_ps(0.0f, t[7], t[4], t[1]);
        const __m128 xb = _mm_set_ps(0.0f, t[0], t[6], t[3]);
        const __m128 yb = _mm_set_ps(0.0f, t[1], t[7], t[4]);
        const __m128 e = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(px, xa), _mm_sub_ps(py, yb)),
                                    _mm_mul_ps(_mm_sub_ps(px, xb), _mm_sub_ps(py, ya)));
        const int neg = _mm_movemask_ps(_mm_cmplt_ps(e, _mm_setzero_ps())) & kXyzMask;
        const int pos = _mm_movemask_ps(_mm_cmpgt_ps(e, _mm_setzero_ps())) & kXyzMask;
        // Three strict signs that agree put the point inside, whichever way the triangle winds.
        if (neg == kXyzMask || pos == kXyzMask) return 1;
        // Decides the cases with a zero. For (0,0), (4,0), (0,4) the point (2,0) gives 0, 8, 8 and
        // is inside, while the corner (0,0) gives 0, 16, 0 and is not, because two values are
        // zero.
        if (InsideFromEdges(Lane(e, 0), Lane(e, 1), Lane(e, 2))) return 1;
    }
    return 0;
}

}  // namespace jovsimd::sse2

#endif  // JOVSIMD_HAVE_SSE2
