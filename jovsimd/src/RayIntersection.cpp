/*
 * Intersects a ray with a triangle soup, either to find the nearest hit or to learn whether there
 * is one. The public tests forward to the active kernels, where a null matrix means that vertices
 * are used as given and a matrix means that they are transformed first. The lane helpers handle
 * four triangles at once: RayIntersectTriangleCore yields a distance or -1 per lane, and
 * GetMinResult picks the nearest lane. The constants they compare with are set in the constructor.
 */
#include "jovsimd/RayIntersection.h"

#include "Float4Ops.h"
#include "Kernels.h"
#include "ScalarMath.h"

using namespace jovsimd;

const int RayIntersection::_BatchCount = 4;

RayIntersection::RayIntersection()
    : negativeTolerance_(Set1(-kDetTolerance)),
      positiveTolerance_(Set1(kDetTolerance)),
      zero_(Set1(0.0f)),
      one_(Set1(1.0f)),
      minusOne_(Set1(-1.0f)) {}

RayIntersection::~RayIntersection() = default;

RayIntersection& RayIntersection::operator=(const RayIntersection& other) = default;

bool RayIntersection::RayIntersectTriangle(const float* soup, int vertexCount, const float* origin,
                                           const float* direction, int& hitIndex,
                                           float& hitDistance) const {
    // The kernel resets hitDistance to kLargestFloat at the start but writes hitIndex only on a
    // hit.
    return active::RayNearest(soup, vertexCount, nullptr, origin, direction, hitIndex, hitDistance);
}

bool RayIntersection::RayIntersectTriangle(const float* soup, int vertexCount, const float* r0,
                                           const float* r1, const float* r2, const float* r3,
                                           const float* origin, const float* direction,
                                           int& hitIndex, float& hitDistance) const {
    // Matrix holds just the four pointers, so the rows must stay valid until the kernel returns.
    const Matrix m{r0, r1, r2, r3};
    return active::RayNearest(soup, vertexCount, &m, origin, direction, hitIndex, hitDistance);
}

bool RayIntersection::RayIntersectTriangle(const float* soup, int vertexCount, const float* origin,
                                           const float* direction) const {
    // This search stops at the first triangle hit, which need not be the nearest, so no index or
    // distance is offered.
    return active::RayAny(soup, vertexCount, nullptr, origin, direction);
}

bool RayIntersection::RayIntersectSelection(const float* soup, int vertexCount, const float* r0,
                                            const float* r1, const float* r2, const float* r3,
                                            const float* origin, const float* direction) const {
    const Matrix m{r0, r1, r2, r3};
    return active::RayAny(soup, vertexCount, &m, origin, direction);
}

// ---- Lane helpers (the public tests above carry the same arithmetic inline) ----

JovFloat4 RayIntersection::RayIntersectTriangleCore(const float* p0x, const float* p0y,
                                                    const float* p0z, const float* p1x,
                                                    const float* p1y, const float* p1z,
                                                    const float* p2x, const float* p2y,
                                                    const float* p2z, float ox, float oy, float oz,
                                                    float dx, float dy, float dz) const {
    // Each pointer supplies one coordinate of one corner for four triangles, so lane k belongs to
    // triangle k throughout.
    const JovFloat4 p0[3] = {Load4(p0x), Load4(p0y), Load4(p0z)};
    const JovFloat4 p1[3] = {Load4(p1x), Load4(p1y), Load4(p1z)};
    const JovFloat4 p2[3] = {Load4(p2x), Load4(p2y), Load4(p2z)};
    const JovFloat4 o[3] = {Set1(ox), Set1(oy), Set1(oz)};
    const JovFloat4 d[3] = {Set1(dx), Set1(dy), Set1(dz)};
    JovFloat4 e1[3], e2[3], p[3], s[3], q[3];
    multi_sub(e1, p1, p0);
    multi_sub(e2, p2, p0);
    multi_mul_ps(p, d, e2);
    // A determinant near zero means the ray runs almost parallel to the triangle's plane or the
    // triangle is nearly degenerate.
    const JovFloat4 det = multi_dot_ps(e1, p);
    multi_sub(s, o, p0);
    multi_mul_ps(q, s, e1);
    const JovFloat4 sp = multi_dot_ps(s, p), dq = multi_dot_ps(d, q), e2q = multi_dot_ps(e2, q);
    alignas(16) float detL[4], spL[4], dqL[4], e2qL[4], negL[4], posL[4], zeroL[4], oneL[4],
        missL[4], out[4];
    Store4(detL, det);
    Store4(spL, sp);
    Store4(dqL, dq);
    Store4(e2qL, e2q);
    Store4(negL, negativeTolerance_);
    Store4(posL, positiveTolerance_);
    Store4(zeroL, zero_);
    Store4(oneL, one_);
    Store4(missL, minusOne_);
    for (int k = 0; k < 4; ++k) {
        // Dividing by a zero determinant gives infinity or NaN in IEEE arithmetic; this does no
        // harm because the tolerance test below marks that lane as a miss.
        const float inv = oneL[k] / detL[k];
        const float u = spL[k] * inv, v = dqL[k] * inv, t = e2qL[k] * inv;
        // Determinants of either sign pass, so triangles are hit from both sides.
        const bool miss = (detL[k] > negL[k] && detL[k] < posL[k]) || u < zeroL[k] || u > oneL[k] ||
                          v < zeroL[k] || u + v > oneL[k] || t < zeroL[k];
        out[k] = miss ? missL[k] : t;
    }
    return Load4(out);
}

void RayIntersection::GetMinResult(JovFloat4 results, int laneCount, int& index,
                                   float& distance) const {
    alignas(16) float r[4];
    Store4(r, results);
    index = -1;
    distance = kLargestFloat;
    // A partly filled batch passes a smaller laneCount so that stale lanes are ignored. For -1, 5,
    // 3, 3 and four lanes the result is index 2 and distance 3, since the strict comparison keeps
    // the earlier lane on a tie. With two lanes it is index 1 and distance 5. The index is a lane
    // number, not a triangle number.
    for (int k = 0; k < laneCount && k < 4; ++k) {
        if (r[k] >= 0.0f && r[k] < distance) {
            distance = r[k];
            index = k;
        }
    }
}

JovFloat4 RayIntersection::multi_dot_ps(const JovFloat4 a[3], const JovFloat4 b[3]) const {
    // x and y are summed before z, as in the scalar Dot; another order could round differently.
    return Add4(Add4(Mul4(a[0], b[0]), Mul4(a[1], b[1])), Mul4(a[2], b[2]));
}

void RayIntersection::multi_mul_ps(JovFloat4 out[3], const JovFloat4 a[3],
                                   const JovFloat4 b[3]) const {
    // The results wait in locals until the inputs have been read, so out may be the same array as
    // a or b.
    const JovFloat4 x = Sub4(Mul4(a[1], b[2]), Mul4(a[2], b[1]));
    const JovFloat4 y = Sub4(Mul4(a[2], b[0]), Mul4(a[0], b[2]));
    const JovFloat4 z = Sub4(Mul4(a[0], b[1]), Mul4(a[1], b[0]));
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void RayIntersection::multi_sub(JovFloat4 out[3], const JovFloat4 a[3],
                                const JovFloat4 b[3]) const {
    for (int k = 0; k < 3; ++k) out[k] = Sub4(a[k], b[k]);
}

void RayIntersection::ToWorldVertex(float out[4], const float* point, JovFloat4 r0, JovFloat4 r1,
                                    JovFloat4 r2, JovFloat4 r3) const {
    // The point counts as a row vector with an implied fourth component of 1, so r3 is added
    // unscaled. Four floats are written to out.
    Store4(out, Add4(Add4(Add4(Mul4(Set1(point[0]), r0), Mul4(Set1(point[1]), r1)),
                          Mul4(Set1(point[2]), r2)),
                     r3));
}
