#pragma once
// The cone-support generator (edit mode 3): one cone per cone symbol, a
// frustum from its foot on the plate up to a round head below the contact
// point.
#include "core/SupportMeshsBase.h"

namespace JovSupport {

class SupportMeshsCone : public SupportMeshsBase {
  public:
    SupportMeshsCone() { editMode = 3; }

    /// Appends one record of kind 9 per cone symbol, then reports 95.
    void Generate() override;
    /// Head and frustum of a cone record in its own frame.
    void GenMesh(const SupportDataPtr& record) override;
    /// Appends a cone for the first symbol with its mesh built at once and
    /// the adjusted flag set; nothing when the first entry is no cone.
    void OnAdjustGenerate() override;

    /// The record loop of Generate. 0.
    int generateConeMesh();
    /// Bottom disc at z = 0 and side up to the top ring at c.z, both around
    /// (c.x, c.y), with `segments` segments.
    void AddFrustum(TopoModel& mesh, const RHVector3& c, double topRadius,
                    double bottomRadius) const;

    int stacks = 24;
    int slices = 48;
    int segments = 48;

  private:
    void AddConeMesh(TopoModel& mesh, double headHeight, double headRadius,
                     double footRadius) const;
};

}  // namespace JovSupport
