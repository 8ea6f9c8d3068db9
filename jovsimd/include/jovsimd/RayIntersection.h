#pragma once
// Ray against triangle soup, four triangles per step.
//
// Soup: nine floats per triangle; vertexCount counts corners and
// vertexCount / 3 triangles are tested. Matrix rows r0..r3 as in jovsimd.h.
// The ray is an origin and a direction of three floats each; distances are in
// multiples of the direction. Both sides of a triangle are hit; a triangle
// with |det| < 1e-5 (parallel ray or tiny triangle) is missed. Nothing is
// validated; objects are read-only and may be shared by threads.
#include "jovsimd/Float4.h"
#include "platform/Export.h"

class JOV_EXPORT RayIntersection {
  public:
    RayIntersection();
    ~RayIntersection();
    RayIntersection& operator=(const RayIntersection& other);

    /// Nearest hit: sets hitDistance to 3.4028235e38, then on a hit stores the
    /// triangle's position and distance (equal distances: the lower index) and
    /// returns true. Without a hit hitIndex is left as it was.
    bool RayIntersectTriangle(const float* soup, int vertexCount, const float* origin,
                              const float* direction, int& hitIndex, float& hitDistance) const;
    /// Nearest hit on the soup under the matrix.
    bool RayIntersectTriangle(const float* soup, int vertexCount, const float* r0, const float* r1,
                              const float* r2, const float* r3, const float* origin,
                              const float* direction, int& hitIndex, float& hitDistance) const;
    /// Whether any triangle is hit; stops at the first batch with a hit.
    bool RayIntersectTriangle(const float* soup, int vertexCount, const float* origin,
                              const float* direction) const;
    /// Whether any triangle under the matrix is hit.
    bool RayIntersectSelection(const float* soup, int vertexCount, const float* r0, const float* r1,
                               const float* r2, const float* r3, const float* origin,
                               const float* direction) const;

    /// Number of triangles tested together.
    static const int _BatchCount;

  private:
    /// Lane test of four triangles given as nine corner-coordinate arrays of
    /// four floats: t >= 0 per hit lane, -1 per miss.
    JovFloat4 RayIntersectTriangleCore(const float* p0x, const float* p0y, const float* p0z,
                                       const float* p1x, const float* p1y, const float* p1z,
                                       const float* p2x, const float* p2y, const float* p2z,
                                       float ox, float oy, float oz, float dx, float dy,
                                       float dz) const;
    /// Smallest lane result >= 0 among the first laneCount lanes (lower lane on
    /// ties); index -1 and distance 3.4028235e38 when there is none.
    void GetMinResult(JovFloat4 results, int laneCount, int& index, float& distance) const;
    /// (ax*bx + ay*by) + az*bz per lane; a and b hold x, y and z lanes.
    JovFloat4 multi_dot_ps(const JovFloat4 a[3], const JovFloat4 b[3]) const;
    /// Lane-wise cross product a x b.
    void multi_mul_ps(JovFloat4 out[3], const JovFloat4 a[3], const JovFloat4 b[3]) const;
    /// Lane-wise difference a - b.
    void multi_sub(JovFloat4 out[3], const JovFloat4 a[3], const JovFloat4 b[3]) const;
    /// ((x*r0 + y*r1) + z*r2) + r3 with all four lanes of r3.
    void ToWorldVertex(float out[4], const float* point, JovFloat4 r0, JovFloat4 r1, JovFloat4 r2,
                       JovFloat4 r3) const;

    JovFloat4 negativeTolerance_;  // -1e-5
    JovFloat4 positiveTolerance_;  // 1e-5
    JovFloat4 zero_;
    JovFloat4 one_;
    JovFloat4 minusOne_;
};
