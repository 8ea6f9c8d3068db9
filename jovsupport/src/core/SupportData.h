#pragma once
// One support element: its kind, placement, shape values, mesh and transforms.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/BoundingBox.h"
#include "core/Matrix4.h"
#include "core/RHVector3.h"
#include "core/TopoModel.h"

namespace JovSupport {

class SupportSymbol;

class SupportData {
  public:
    Vector3f position{std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::quiet_NaN()};
    Vector3f scale{1.0f, 1.0f, 1.0f};
    Vector3f rotation{0.0f, 0.0f, 0.0f};  ///< degrees about X, Y and Z
    int type = 0;
    RHVector3 direction{0.0, 0.0, -1.0};
    TopoModel mesh;
    Matrix4 orientMatrix;
    Matrix4 rotMatrix;
    Matrix4 workMatrix = Matrix4::Zero();
    BoundingBox boundingBox;
    const SupportSymbol* sourceSymbol = nullptr;  ///< not owned
    const SupportSymbol* sourcePoint = nullptr;   ///< second reference, not owned
    std::string name = "Unknown";
    /// DepthAdjust, Length, TopRadius, BottomRadius.
    double values[4] = {0.5, 0.0, 0.0, 0.0};
    Matrix4 transMatrix;

    double& DepthAdjust() { return values[0]; }
    double& Length() { return values[1]; }
    double& TopRadius() { return values[2]; }
    double& BottomRadius() { return values[3]; }
    double DepthAdjust() const { return values[0]; }
    double Length() const { return values[1]; }
    double TopRadius() const { return values[2]; }
    double BottomRadius() const { return values[3]; }

    /// transMatrix = T * (rotMatrix * Qz * Qy * Qx)^T * S, with rotMatrix
    /// updated; a NaN position.x keeps transMatrix as given.
    void UpdateTransform();

    /// Turns the record so that (0, 0, -1) points along direction; returns the
    /// angle in radians. A zero direction turns nothing and gives NaN.
    double OrientToDirection();

    /// Grows boundingBox by the mesh's vertices under workMatrix.
    void UpdateBoundingBox();
};

using SupportDataPtr = std::shared_ptr<SupportData>;

}  // namespace JovSupport
