#pragma once
// A model's matrix applied to its triangle soup or point list.
//
// World transform of a point p: ((x*r0 + y*r1) + z*r2) + (r3[0], r3[1], r3[2]),
// in single precision; r3[3] is never read. Triangle routines take a vertex
// count (corners) and process vertexCount / 3 triangles; point routines count
// points of three floats. Output arrays belong to the caller; nothing is
// validated beyond what each routine states. Objects are read-only after
// construction and may be shared by threads writing to different outputs.
#include "platform/Export.h"

class JOV_EXPORT ModelTools {
  public:
    /// Copies four floats from each row pointer.
    ModelTools(const float* r0, const float* r1, const float* r2, const float* r3);
    ModelTools(const ModelTools& other) = default;
    ModelTools& operator=(const ModelTools& other);
    ModelTools& operator=(ModelTools&& other);

    /// World box of pointCount points; pointCount <= 0 gives a box of zero
    /// size at the translation.
    void GetBoundingBoxSSE(const float* points, int pointCount, float* minX, float* maxX,
                           float* minY, float* maxY, float* minZ, float* maxZ) const;
    /// World points, three floats each; in and out may be the same array.
    void ToWorldCoordinateSSE(const float* pointsIn, float* pointsOut, int pointCount) const;
    /// World points widened to double.
    void ToWorldCoordinateSSE(const float* pointsIn, double* pointsOut, int pointCount) const;

    /// Whether the ray hits any triangle under the matrix.
    bool SelectSSE(const float* soup, int vertexCount, const float* origin,
                   const float* direction) const;
    /// Nearest hit under the matrix (see RayIntersection::RayIntersectTriangle).
    bool RayIntersectTriangleSSE(const float* soup, int vertexCount, const float* origin,
                                 const float* direction, int& hitIndex, float& hitDistance) const;

    /// Sets flags of the count sub-cubes that each triangle's box lies in or
    /// one of its edges touches; flags are never cleared. Sub-cube of cell
    /// (ix, iy, iz) is ix + iy*nx + iz*nx*ny (nz is not used); indices outside
    /// 0..count-1 are skipped.
    void DetectSubCubesOverlappedWithModelSSE(bool* flags, const float* soup, int vertexCount,
                                              const float* minCorners, const float* maxCorners,
                                              int count, float sx, float sy, float sz, int nx,
                                              int ny, int nz, float ox, float oy, float oz) const;
    /// Clears the width * height grid, then marks each point (ox + i, oy + j),
    /// index i + j*width, that lies under a triangle, and each corner's cell.
    /// Cells outside the grid are skipped; `unused` is not read.
    void DetectPointUnderModelSSE(bool* grid, int width, int height, const float* soup,
                                  int vertexCount, float unused, float ox, float oy) const;
    /// Per-triangle world boxes, three floats per triangle.
    void TriganglesToCubesSSE(const float* soup, int vertexCount, float* minimum,
                              float* maximum) const;
    /// World corners of all vertexCount corners, then per-triangle boxes.
    void TriganglesToCubesOutputWorldVerticesSSE(const float* soup, int vertexCount, float* world,
                                                 float* minimum, float* maximum) const;

  private:
    void SetMatrix(const float* source, float* target);

    alignas(16) float r0_[4];
    alignas(16) float r1_[4];
    alignas(16) float r2_[4];
    alignas(16) float r3_[4];
};
