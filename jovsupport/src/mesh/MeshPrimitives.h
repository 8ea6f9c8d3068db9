#pragma once
// Simple shapes appended to a mesh in a record's local frame. They never clear
// the mesh and rely on its welding to close rings and join shapes.
#include <string>

#include "core/RHVector3.h"
#include "core/TopoModel.h"

namespace JovSupport {

/// Upper half of a sphere, top pole first (stacks / 2 rings).
void AddUpperHemisphere(TopoModel& mesh, int stacks, int slices, const RHVector3& centre,
                        double radius);
/// Lower half of the same sphere, from ring stacks / 2 down to the bottom pole.
void AddLowerHemisphere(TopoModel& mesh, int stacks, int slices, const RHVector3& centre,
                        double radius);
/// Side from a ring around the top centre down to a ring at z = 0; a bottom
/// fan when cap is 1.
void AddFrustum(TopoModel& mesh, int segments, const RHVector3& topCentre, double topRadius,
                double bottomRadius, unsigned char cap);
/// A bottom disc around bottomCentre (facing down), then the side up to a
/// ring around topCentre; the triangle order of the support frustums.
void AddDiscAndSide(TopoModel& mesh, int segments, const RHVector3& topCentre, double topRadius,
                    const RHVector3& bottomCentre, double bottomRadius);
/// Twelve-segment side down to z = 0 with a bottom cap; the foot is under the
/// top centre for kind 11, around (0, 0) otherwise.
void AddMarkFrustum(TopoModel& mesh, int kind, const RHVector3& topCentre, double topRadius,
                    double bottomRadius);
/// Capped frustum between two horizontal rings.
void AddCylinder(int segments, const RHVector3& bottomCentre, const RHVector3& topCentre,
                 double topRadius, double bottomRadius, TopoModel& mesh);
/// A box 0.5 high over the footprint plus a margin (8.0, or 2.5 when the
/// model's lowest z is above 0), clamped to the plate.
void AddBrim(TopoModel& mesh, double width, double depth, const RHVector3& origin, float plateWidth,
             float plateDepth, double lowestZ);

/// "%f %f %f %f".
std::string MatrixRowToString(float a, float b, float c, float d);
/// Four log lines "===> name.RowR(): ..." with elements r, r+4, r+8, r+12.
void LogMatrixRows(const float* m, const char* name);

}  // namespace JovSupport
