#pragma once
// jovsimd: SIMD geometry routines with C linkage, bound by name at run time.
//
// Shared conventions:
// - Matrix rows r0..r3 point to four floats each: the sixteen floats of a 4x4
//   transform in memory order (translation in r3[0..2]). A point (x, y, z)
//   goes to world coordinates as ((x*r0 + y*r1) + z*r2) + (r3[0], r3[1],
//   r3[2]); r3[3] is never read.
// - A triangle soup holds nine floats per triangle. The ray, sub-cube,
//   under-model and cube routines take a vertex count (three corners per
//   triangle) and process vertexCount / 3 triangles; left-over corners are
//   ignored. Point routines count points of three floats. IsInside counts
//   floats.
// - Every output array belongs to the caller; the library keeps nothing
//   between calls and is safe to call from several threads at once as long as
//   they do not share output arrays.
// - No routine reports errors; counts of 0 or less process nothing. Pointers
//   are not checked for null.
#include "platform/Export.h"

#ifndef __cplusplus
#include <stdbool.h>
#endif

// ---- Values ---------------------------------------------------------------

/// Smallest and largest of count values. count < 4 folds the values one by
/// one; count <= 0 leaves both outputs untouched.
JOV_API void MinMaxSSE(const float* values, int count, float* minimum, float* maximum);

// ---- Points under a model matrix --------------------------------------------

/// Axis-aligned world box of pointCount points. With pointCount <= 0 the box
/// has zero size at the translation (r3[0], r3[1], r3[2]).
JOV_API void GetBoundingBoxSSE(const float* r0, const float* r1, const float* r2, const float* r3,
                               const float* points, int pointCount, float* minX, float* maxX,
                               float* minY, float* maxY, float* minZ, float* maxZ);

/// Writes pointCount world points (three floats each) to pointsOut; the
/// arrays may be the same.
JOV_API void ToWorldCoordinateSSE(const float* r0, const float* r1, const float* r2,
                                  const float* r3, const float* pointsIn, float* pointsOut,
                                  int pointCount);

/// As ToWorldCoordinateSSE; the single-precision results are widened to double.
JOV_API void ToWorldCoordinateDoubleSSE(const float* r0, const float* r1, const float* r2,
                                        const float* r3, const float* pointsIn, double* pointsOut,
                                        int pointCount);

// ---- Rays and segments --------------------------------------------------------

/// Nearest triangle of the soup hit by the ray (origin, direction; distances
/// in multiples of direction, hits at distance >= 0). Sets *hitDistance to
/// 3.4028235e38 first; on a hit stores the triangle's position in *hitIndex and
/// its distance in *hitDistance (equal distances: the lower index). Without a
/// hit *hitIndex is left as it was.
JOV_API bool RayIntersectTriangleSSE(const float* soup, int vertexCount, const float* origin,
                                     const float* direction, int* hitIndex, float* hitDistance);

/// As RayIntersectTriangleSSE on the soup under the matrix.
JOV_API bool RayIntersectTriangleOriginalSSE(const float* r0, const float* r1, const float* r2,
                                             const float* r3, const float* soup, int vertexCount,
                                             const float* origin, const float* direction,
                                             int* hitIndex, float* hitDistance);

/// Whether the ray hits any triangle of the soup.
JOV_API bool RayIntersectSelectionSSE(const float* soup, int vertexCount, const float* origin,
                                      const float* direction);

/// Whether the ray hits any triangle of the soup under the matrix.
JOV_API bool RayIntersectSelectionOriginalSSE(const float* soup, int vertexCount, const float* r0,
                                              const float* r1, const float* r2, const float* r3,
                                              const float* origin, const float* direction);

/// Sets flags[i] to true for each box i (corners firstCorners[3i..], secondCorners[3i..],
/// in either order per axis) that the segment start->end (x, y, z of four floats
/// each; the fourth is not read) touches, lying in a face plane included.
/// Other flags are left as they were. A boxCount of 0 or less returns at once,
/// reading nothing.
JOV_API void IntersectLineAABBSSE(bool* flags, const float* start, const float* end,
                                  const float* firstCorners, const float* secondCorners,
                                  int boxCount);

// ---- Grids --------------------------------------------------------------------

/// Sets flags[k] for each of the count sub-cubes (minimum and maximum corners,
/// three floats each; a regular grid of nx * ny * nz cells of size (sx, sy, sz)
/// from (ox, oy, oz), index ix + iy*nx + iz*nx*ny) that a triangle's box lies
/// in or one of its edges touches. Flags are only ever set; clear them first.
/// Cells outside 0..count-1 are skipped.
JOV_API void DetectSubCubesOverlappedWithModelSSE(bool* flags, const float* soup, int vertexCount,
                                                  const float* minCorners, const float* maxCorners,
                                                  int count, float sx, float sy, float sz, int nx,
                                                  int ny, int nz, float ox, float oy, float oz,
                                                  const float* r0, const float* r1, const float* r2,
                                                  const float* r3);

/// Clears the width * height grid (grid point (i, j) at index i + j*width
/// stands for (ox + i, oy + j)), then sets each point that lies under a
/// triangle of the soup seen from above, and the cells of the corners. Cells
/// outside the grid are skipped. `unused` is not read.
JOV_API void DetectPointUnderModelSSE(bool* grid, int width, int height, const float* soup,
                                      int vertexCount, float unused, float ox, float oy,
                                      const float* r0, const float* r1, const float* r2,
                                      const float* r3);

/// Per-triangle world boxes: three floats per triangle to minimum and maximum.
JOV_API void TriganglesToCubesSSE(const float* soup, int vertexCount, float* minimum,
                                  float* maximum, const float* r0, const float* r1, const float* r2,
                                  const float* r3);

/// Writes the world coordinates of all vertexCount corners to world (three
/// floats each), then the per-triangle boxes as TriganglesToCubesSSE.
JOV_API void TriganglesToCubesOutputWorldVerticesSSE(const float* soup, int vertexCount,
                                                     float* world, float* minimum, float* maximum,
                                                     const float* r0, const float* r1,
                                                     const float* r2, const float* r3);

// ---- Projected point test -----------------------------------------------------------

/// 1 when (x, y) lies in the xy projection of a triangle of the soup (strictly
/// inside, or on an edge strictly between its ends), else 0. floatCount counts
/// floats; only whole triangles (nine floats) are read.
JOV_API int IsInside(float x, float y, const float* soup, int floatCount);
