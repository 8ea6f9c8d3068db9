#pragma once
// The tree-support generator (edit mode 4): trunks standing on the plate and
// branches from a sunk head down to their foot.
#include "core/SupportMeshsBase.h"

namespace JovSupport {

class SupportMeshsTree : public SupportMeshsBase {
  public:
    SupportMeshsTree() { editMode = 4; }

    /// Appends one record per symbol (kind 12 trunk, 14 branch, 0 for
    /// anything else), then reports 95.
    void Generate() override;
    /// Round head on a frustum; a branch also gets a round foot.
    void GenMesh(const SupportDataPtr& record) override;
    /// Appends a branch for the first symbol with its mesh built at once and
    /// the adjusted flag set; nothing when the first entry is no tree symbol.
    void OnAdjustGenerate() override;

    void generateTreeMesh();
    /// Bottom disc at z = 0 and side up to the top ring at c.z around
    /// (c.x, c.y); the disc and bottom ring stand under c for a trunk (kind
    /// 12) and around the origin for any other kind.
    void AddFrustum(TopoModel& mesh, int kind, const RHVector3& c, double topRadius,
                    double bottomRadius) const;

    int stacks = 24;
    int slices = 48;
    int segments = 48;
    double tiltLimit = 0.7854;  ///< radians from straight down a branch may lean

  private:
    void AddTreeMesh(TopoModel& mesh, int kind, double length, double headRadius,
                     double footRadius) const;
};

/// Turns the record's local -z axis along its direction and returns the tilt
/// flag: 0 when the lean from straight down lies in [0, limit], else 1 (also
/// for a lean that is not a number).
std::uint8_t OrientAndTilt(SupportData& record, double limit);

}  // namespace JovSupport
