#pragma once
// The mark generator (type code 1, any edit mode): one small placeholder mesh
// per symbol, a ball at a contact point, a rod for a trunk and a capsule for a
// branch. Marks standing too low above the plate are dropped.
#include "core/SupportMeshsBase.h"
#include "core/SupportMeshsCone.h"
#include "core/SupportMeshsTree.h"
#include "templates/SupportTemplates.h"

namespace JovSupport {

class SupportMeshsMark : public SupportMeshsBase {
  public:
    explicit SupportMeshsMark(int editMode);
    /// One mark per symbol, in order, then a report of 95; nothing at all
    /// for an empty symbol list.
    void Generate() override;
    void GenMesh(const SupportDataPtr& record) override;

    /// A ball of the point's radius (kind 2); dropped when it would reach
    /// below the plate.
    void AddPointMark(double radius, const RHVector3& position, const RHVector3& direction);
    /// A ball of radius 0.5 at a cone's contact point (kind 8); dropped below
    /// z = 0.08.
    void AddConeMark(const RHVector3& position);
    /// A rod under a trunk's top (kind 11) or a capsule along a branch (kind
    /// 13, with its tilt flag).
    void AddTreeMark(const SupportSymbolTree& tree);
    /// A ball of radius 0.5 at a tree point (kind 10); dropped below z = 0.07.
    void AddTreePointMark(const RHVector3& position, const RHVector3& direction,
                          const SupportSymbol& symbol);

    static constexpr double kTiltLimit = 0.7854;

    /// The built-in templates, shared by every generator.
    const SupportTemplates& templates = SharedSupportTemplates();
};

}  // namespace JovSupport
