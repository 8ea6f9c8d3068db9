#pragma once
// Geometry operations on a model's vertex array under its transform.
// ModelObjectToolSIMD does them through the SSE routines; the process-wide
// provider hands out one tool.
#include <QMatrix4x4>
#include <QVector3D>

#include "Engine/Model/BoundingBox.h"

class ModelObjectToolBase {
  public:
    virtual ~ModelObjectToolBase() = default;
    /// vertices: vertexCount corners (three floats each).
    virtual BoundingBox GetBoundingBox(const QMatrix4x4& transform, const QVector3D* vertices,
                                       int vertexCount) const;
    virtual bool IsAccelerated() const { return false; }
    virtual void ToWorldCoordinateDouble(const QMatrix4x4& transform, const float* source,
                                         double* destination, int floatCount) const = 0;
    virtual void ToWorldCoordinate(const QMatrix4x4& transform, const float* source,
                                   float* destination, int floatCount) const = 0;
    virtual void Reset() {}
    virtual bool RayIntersectTriangle(const QMatrix4x4& transform, const QVector3D* vertices,
                                      int vertexCount, const QVector3D& origin,
                                      const QVector3D& direction, int* hitTriangle,
                                      float* hitDistance) const;
};

class ModelObjectToolSIMD : public ModelObjectToolBase {
  public:
    /// The box of the transformed vertices with bounds rounded to three
    /// decimals; an empty box without the SSE routine.
    BoundingBox GetBoundingBox(const QMatrix4x4& transform, const QVector3D* vertices,
                               int vertexCount) const override;
    void ToWorldCoordinateDouble(const QMatrix4x4& transform, const float* source,
                                 double* destination, int floatCount) const override;
    void ToWorldCoordinate(const QMatrix4x4& transform, const float* source, float* destination,
                           int floatCount) const override;
    bool RayIntersectTriangle(const QMatrix4x4& transform, const QVector3D* vertices,
                              int vertexCount, const QVector3D& origin, const QVector3D& direction,
                              int* hitTriangle, float* hitDistance) const override;
};

class ModelObjectToolProvider {
  public:
    /// Creates the SIMD tool once, also when several threads ask at once.
    static ModelObjectToolProvider& Instance();
    ModelObjectToolBase* GetTool() const { return tool_; }
    int Kind() const { return kind_; }

  private:
    ModelObjectToolProvider();
    int kind_ = 1;
    ModelObjectToolBase* tool_;
};
