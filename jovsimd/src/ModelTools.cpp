/*
 * Runs geometry queries on points and triangle soups under a four-row matrix stored in the object.
 * The constructor copies the rows, and each query lends them to a kernel through a temporary
 * Matrix of pointers. Ray queries go through a RayIntersection instead, which receives the rows as
 * arguments. Queries are const and leave the stored rows as they are.
 */
#include "jovsimd/ModelTools.h"

#include "Kernels.h"
#include "jovsimd/RayIntersection.h"

using namespace jovsimd;

// The rows are copied, so the caller's arrays need to live only until the constructor returns.
ModelTools::ModelTools(const float* r0, const float* r1, const float* r2, const float* r3) {
    SetMatrix(r0, r0_);
    SetMatrix(r1, r1_);
    SetMatrix(r2, r2_);
    SetMatrix(r3, r3_);
}

ModelTools& ModelTools::operator=(const ModelTools& other) = default;

ModelTools& ModelTools::operator=(ModelTools&& other) = default;

void ModelTools::SetMatrix(const float* source, float* target) {
    // Four floats are read from every row, so r3 also needs a readable fourth element although the
    // kernels do not use it.
    for (int k = 0; k < 4; ++k) target[k] = source[k];
}

void ModelTools::GetBoundingBoxSSE(const float* points, int pointCount, float* minX, float* maxX,
                                   float* minY, float* maxY, float* minZ, float* maxZ) const {
    float box[6];
    // The kernel writes minimum and maximum in pairs per axis. With no points both ends equal the
    // translation: r3 starting 5, 6, 7 gives 5, 5, 6, 6, 7, 7.
    active::BoundingBox(Matrix{r0_, r1_, r2_, r3_}, points, pointCount, box);
    *minX = box[0];
    *maxX = box[1];
    *minY = box[2];
    *maxY = box[3];
    *minZ = box[4];
    *maxZ = box[5];
}

void ModelTools::ToWorldCoordinateSSE(const float* pointsIn, float* pointsOut,
                                      int pointCount) const {
    active::ToWorld(Matrix{r0_, r1_, r2_, r3_}, pointsIn, pointsOut, pointCount);
}

void ModelTools::ToWorldCoordinateSSE(const float* pointsIn, double* pointsOut,
                                      int pointCount) const {
    // The transform is calculated in float and widened when stored, so the double output carries
    // no extra precision.
    active::ToWorld(Matrix{r0_, r1_, r2_, r3_}, pointsIn, pointsOut, pointCount);
}

bool ModelTools::SelectSSE(const float* soup, int vertexCount, const float* origin,
                           const float* direction) const {
    const RayIntersection ray;
    return ray.RayIntersectSelection(soup, vertexCount, r0_, r1_, r2_, r3_, origin, direction);
}

bool ModelTools::RayIntersectTriangleSSE(const float* soup, int vertexCount, const float* origin,
                                         const float* direction, int& hitIndex,
                                         float& hitDistance) const {
    const RayIntersection ray;
    // On a miss hitIndex keeps the caller's value while hitDistance becomes kLargestFloat, so
    // check the return value first.
    return ray.RayIntersectTriangle(soup, vertexCount, r0_, r1_, r2_, r3_, origin, direction,
                                    hitIndex, hitDistance);
}

void ModelTools::DetectSubCubesOverlappedWithModelSSE(bool* flags, const float* soup,
                                                      int vertexCount, const float* minCorners,
                                                      const float* maxCorners, int count, float sx,
                                                      float sy, float sz, int nx, int ny,
                                                      int /*nz*/, float ox, float oy,
                                                      float oz) const {
    // The grid borrows the corner arrays for the duration of the call. Flags are only ever set, so
    // clear them before the first call.
    const SubCubeGrid grid{minCorners, maxCorners, count, {sx, sy, sz}, nx, ny, {ox, oy, oz}};
    active::SubCubes(flags, soup, vertexCount, grid, Matrix{r0_, r1_, r2_, r3_});
}

void ModelTools::DetectPointUnderModelSSE(bool* grid, int width, int height, const float* soup,
                                          int vertexCount, float /*unused*/, float ox,
                                          float oy) const {
    // Cell (i, j) stands for the world position (ox + i, oy + j), one unit per cell. Unlike the
    // sub-cube flags, this grid is cleared by the kernel.
    active::PointsUnder(grid, width, height, soup, vertexCount, ox, oy, Matrix{r0_, r1_, r2_, r3_});
}

void ModelTools::TriganglesToCubesSSE(const float* soup, int vertexCount, float* minimum,
                                      float* maximum) const {
    // Each output needs three floats per whole triangle: 7 vertices make 2 triangles, so 6 floats.
    active::TriangleBoxes(soup, vertexCount, minimum, maximum, Matrix{r0_, r1_, r2_, r3_});
}

void ModelTools::TriganglesToCubesOutputWorldVerticesSSE(const float* soup, int vertexCount,
                                                         float* world, float* minimum,
                                                         float* maximum) const {
    // The world buffer needs three floats for every vertex, including leftovers that form no whole
    // triangle.
    active::TriangleBoxesWorld(soup, vertexCount, world, minimum, maximum,
                               Matrix{r0_, r1_, r2_, r3_});
}
