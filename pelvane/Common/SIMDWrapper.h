#pragma once
// Binding of the SSE geometry routines. The transform is a model's 4x4
// matrix handed over as its four columns; vertex arrays hold three floats
// per corner.
#include <QMatrix4x4>
#include <QVector3D>

#include <array>
#include <optional>

#include "Common/LibraryBinding.h"

class SIMDWrapper : public LibraryBinding {
  public:
    /// minimum x, maximum x, minimum y, maximum y, minimum z, maximum z.
    using Box = std::array<float, 6>;

    SIMDWrapper();

    /// Loads "libjovsimd.so" on first use; throws "Failed to load SIMD.dll"
    /// when that fails. Never destroyed.
    static SIMDWrapper& Instance();

    /// The box of the transformed vertices, each bound rounded to three
    /// decimals; returned by value, so callers on several threads never
    /// share a result. Empty when the export is missing or vertexCount < 1.
    std::optional<Box> GetBoundingBoxSSE(const QMatrix4x4& transform, const float* vertices,
                                         int vertexCount) const;
    /// False without the export or without a whole triangle.
    bool RayIntersectTriangleOriginalSSE(const QMatrix4x4& transform, const float* vertices,
                                         int vertexCount, const QVector3D& origin,
                                         const QVector3D& direction, int* hitTriangle,
                                         float* hitDistance) const;
    /// floatCount / 3 whole vertices are transformed; nothing without one.
    void ToWorldCoordinateSSE(const QMatrix4x4& transform, const float* source, float* destination,
                              int floatCount) const;
    void ToWorldCoordinateDoubleSSE(const QMatrix4x4& transform, const float* source,
                                    double* destination, int floatCount) const;

    /// A value written with three fixed decimals and read back.
    static float RoundToThreeDecimals(float value);
};
