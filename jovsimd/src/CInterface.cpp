// The C exports: each builds the temporary object of one call on the stack,
// calls one operation and converts nothing else. No exception leaves them.
#include "Kernels.h"
#include "jovsimd/LineIntersection.h"
#include "jovsimd/ModelTools.h"
#include "jovsimd/RayIntersection.h"
#include "jovsimd/jovsimd.h"

namespace {

// Runs body, swallowing any exception; fallback is returned instead.
template <typename R, typename Body>
R Guarded(R fallback, Body body) noexcept {
    // The body runs before the call returns, so the lambdas may capture the export's parameters by
    // reference. Results already stored through output pointers stay in place when an exception
    // cuts the body short.
    try {
        return body();
    } catch (...) {
        // Callers that pass false or 0 as the fallback return the same value for a caught
        // exception as for no hit or a point outside.
        return fallback;
    }
}

// Form for exports without a return value, chosen by argument count: a lone body lands here, a
// fallback plus a body in the form above.
template <typename Body>
void Guarded(Body body) noexcept {
    try {
        body();
    } catch (...) {
    }
}

}  // namespace

void MinMaxSSE(const float* values, int count, float* minimum, float* maximum) {
    Guarded([&] { jovsimd::active::MinMax(values, count, minimum, maximum); });
}

void GetBoundingBoxSSE(const float* r0, const float* r1, const float* r2, const float* r3,
                       const float* points, int pointCount, float* minX, float* maxX, float* minY,
                       float* maxY, float* minZ, float* maxZ) {
    Guarded([&] {
        // The constructor takes four floats from each row, so r3 needs four readable floats
        // although its last one plays no part in the result. Since the object holds its own copy,
        // outputs that overlap the caller's rows cannot change the matrix midway.
        const ModelTools tools(r0, r1, r2, r3);
        tools.GetBoundingBoxSSE(points, pointCount, minX, maxX, minY, maxY, minZ, maxZ);
    });
}

void ToWorldCoordinateSSE(const float* r0, const float* r1, const float* r2, const float* r3,
                          const float* pointsIn, float* pointsOut, int pointCount) {
    Guarded([&] {
        const ModelTools tools(r0, r1, r2, r3);
        tools.ToWorldCoordinateSSE(pointsIn, pointsOut, pointCount);
    });
}

void ToWorldCoordinateDoubleSSE(const float* r0, const float* r1, const float* r2, const float* r3,
                                const float* pointsIn, double* pointsOut, int pointCount) {
    Guarded([&] {
        const ModelTools tools(r0, r1, r2, r3);
        // The double pointer pointsOut alone selects the widening overload. The export needs its
        // own name because functions with C linkage cannot be overloaded.
        tools.ToWorldCoordinateSSE(pointsIn, pointsOut, pointCount);
    });
}

bool RayIntersectTriangleSSE(const float* soup, int vertexCount, const float* origin,
                             const float* direction, int* hitIndex, float* hitDistance) {
    return Guarded(false, [&] {
        const RayIntersection ray;
        // Both pointers are dereferenced to bind references before the search starts, so they must
        // be valid even when nothing is hit or vertexCount is 0.
        return ray.RayIntersectTriangle(soup, vertexCount, origin, direction, *hitIndex,
                                        *hitDistance);
    });
}

bool RayIntersectTriangleOriginalSSE(const float* r0, const float* r1, const float* r2,
                                     const float* r3, const float* soup, int vertexCount,
                                     const float* origin, const float* direction, int* hitIndex,
                                     float* hitDistance) {
    return Guarded(false, [&] {
        const ModelTools tools(r0, r1, r2, r3);
        return tools.RayIntersectTriangleSSE(soup, vertexCount, origin, direction, *hitIndex,
                                             *hitDistance);
    });
}

bool RayIntersectSelectionSSE(const float* soup, int vertexCount, const float* origin,
                              const float* direction) {
    return Guarded(false, [&] {
        const RayIntersection ray;
        // Leaving out the index and distance arguments picks the any-hit overload, which can stop
        // early instead of searching on for the nearest triangle.
        return ray.RayIntersectTriangle(soup, vertexCount, origin, direction);
    });
}

bool RayIntersectSelectionOriginalSSE(const float* soup, int vertexCount, const float* r0,
                                      const float* r1, const float* r2, const float* r3,
                                      const float* origin, const float* direction) {
    return Guarded(false, [&] {
        const RayIntersection ray;
        // The rows come after soup and vertexCount here but before them in
        // RayIntersectTriangleOriginalSSE. Rows, origin and direction are all const float
        // pointers, so the compiler would not notice two of them swapped.
        return ray.RayIntersectSelection(soup, vertexCount, r0, r1, r2, r3, origin, direction);
    });
}

void IntersectLineAABBSSE(bool* flags, const float* start, const float* end,
                          const float* firstCorners, const float* secondCorners, int boxCount) {
    Guarded([&] {
        const LineIntersection line;
        line.IntersectLineAABB(flags, start, end, firstCorners, secondCorners, boxCount);
    });
}

void DetectSubCubesOverlappedWithModelSSE(bool* flags, const float* soup, int vertexCount,
                                          const float* minCorners, const float* maxCorners,
                                          int count, float sx, float sy, float sz, int nx, int ny,
                                          int nz, float ox, float oy, float oz, const float* r0,
                                          const float* r1, const float* r2, const float* r3) {
    Guarded([&] {
        const ModelTools tools(r0, r1, r2, r3);
        // The grid numbers go in the order cell sizes, cell counts, origin. Since int and float
        // convert into each other implicitly, an argument in the wrong place would still compile.
        tools.DetectSubCubesOverlappedWithModelSSE(flags, soup, vertexCount, minCorners, maxCorners,
                                                   count, sx, sy, sz, nx, ny, nz, ox, oy, oz);
    });
}

void DetectPointUnderModelSSE(bool* grid, int width, int height, const float* soup, int vertexCount,
                              float unused, float ox, float oy, const float* r0, const float* r1,
                              const float* r2, const float* r3) {
    Guarded([&] {
        const ModelTools tools(r0, r1, r2, r3);
        tools.DetectPointUnderModelSSE(grid, width, height, soup, vertexCount, unused, ox, oy);
    });
}

void TriganglesToCubesSSE(const float* soup, int vertexCount, float* minimum, float* maximum,
                          const float* r0, const float* r1, const float* r2, const float* r3) {
    Guarded([&] {
        const ModelTools tools(r0, r1, r2, r3);
        tools.TriganglesToCubesSSE(soup, vertexCount, minimum, maximum);
    });
}

void TriganglesToCubesOutputWorldVerticesSSE(const float* soup, int vertexCount, float* world,
                                             float* minimum, float* maximum, const float* r0,
                                             const float* r1, const float* r2, const float* r3) {
    Guarded([&] {
        const ModelTools tools(r0, r1, r2, r3);
        // world takes three floats per corner, minimum and maximum three per triangle: a
        // vertexCount of 6 means 18 floats in world and 6 in each box array.
        tools.TriganglesToCubesOutputWorldVerticesSSE(soup, vertexCount, world, minimum, maximum);
    });
}

int IsInside(float x, float y, const float* soup, int floatCount) {
    // The count is in floats, unlike vertexCount in the other soup exports: one triangle is 9 here
    // and 3 there.
    return Guarded(0, [&] { return jovsimd::active::IsInside(x, y, soup, floatCount); });
}
