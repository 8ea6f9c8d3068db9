/*
 * Builds records and meshes for trunks and branches. Generate only fills in the records, and
 * GenMesh later makes a mesh from the stored values, while OnAdjustGenerate does both at once for
 * the first symbol. Meshes are built upright in the record's own frame, with the foot at the
 * origin and the head at +z; position and orientation place them in the world.
 */
#include "core/SupportMeshsTree.h"

#include "core/DebugLog.h"
#include "jovsupport/JovSupport.h"
#include "mesh/MeshPrimitives.h"

namespace JovSupport {

std::uint8_t OrientAndTilt(SupportData& record, double limit) {
    const double angle = record.OrientToDirection();
    // Written as a range test so that NaN fails it and gives 1. With a limit of 0.7854 a lean of
    // 0.5 gives 0 and a lean of 1.0 gives 1.
    return (angle >= 0.0 && angle <= limit) ? 0 : 1;
}

void SupportMeshsTree::Generate() {
    generateTreeMesh();
    char cancel = 0;
    ReportProgress(95.0f, &cancel);
}

void SupportMeshsTree::generateTreeMesh() {
    if (Symbols.empty()) {
        // An empty list also ends in status 2, the same value as a finished run; 1 holds only
        // while the loop works.
        status = 2;
        return;
    }
    status = 1;
    for (const SupportSymbolPtr& s : Symbols) {
        auto r = std::make_shared<SupportData>();
        // The cast gives null for a null entry or another class. Such an entry still gets a record
        // with default values, so records and symbols stay matched one to one.
        const auto* tree = dynamic_cast<const SupportSymbolTree*>(s.get());
        if (tree && tree->kind == 3) {
            r->type = JOVSUPPORT_KIND_TRUNK;
            r->position =
                Vector3f(static_cast<float>(tree->top.x), static_cast<float>(tree->top.y), 0.0f);
            r->values[0] = tree->sinkRatio;
            r->values[1] = tree->top.z;
            r->values[2] = tree->headRadius;
            r->values[3] = tree->footRadius;
        } else if (tree && tree->kind == 4) {
            // The sunk copy supplies foot, direction and length together, because sinking the head
            // changes both the direction and the distance to the foot.
            const SupportSymbolTree sunk = tree->SinkCopy();
            r->type = JOVSUPPORT_KIND_BRANCH;
            r->position = Vector3f(static_cast<float>(sunk.foot.x), static_cast<float>(sunk.foot.y),
                                   static_cast<float>(sunk.foot.z));
            r->direction = sunk.direction;
            r->values[0] = tree->sinkRatio;
            r->values[1] = sunk.length;
            r->values[2] = tree->headRadius;
            r->values[3] = tree->footRadius;
            r->mesh.properties[1] = OrientAndTilt(*r, tiltLimit);
        }
        r->sourceSymbol = s.get();
        r->UpdateTransform();
        _items2.push_back(r);
    }
    status = 2;
}

void SupportMeshsTree::GenMesh(const SupportDataPtr& record) {
    if (!record) return;
    AddTreeMesh(record->mesh, record->type, record->values[1], record->values[2],
                record->values[3]);
}

void SupportMeshsTree::OnAdjustGenerate() {
    DebugLog("JovSupport::SupportMeshsTree::OnAdjustGenerate[IN]");
    // Only the class is checked, not the kind, so any tree symbol in first place is handled as a
    // branch.
    const auto* tree =
        Symbols.empty() ? nullptr : dynamic_cast<const SupportSymbolTree*>(Symbols.front().get());
    if (tree) {
        const SupportSymbolTree copy(*tree);
        const SupportSymbolTree sunk = copy.SinkCopy();
        // Parameters and transforms keep their defaults; the mesh is built
        // here and a later mesh request adds nothing to it.
        auto r = std::make_shared<SupportData>();
        r->type = JOVSUPPORT_KIND_BRANCH;
        AddTreeMesh(r->mesh, 14, sunk.length, sunk.headRadius, sunk.footRadius);
        r->position = Vector3f(static_cast<float>(sunk.foot.x), static_cast<float>(sunk.foot.y),
                               static_cast<float>(sunk.foot.z));
        r->direction = sunk.direction;
        r->mesh.properties[1] = OrientAndTilt(*r, tiltLimit);
        r->mesh.properties[2] = 1;
        _items2.push_back(r);
    }
    DebugLog("JovSupport::SupportMeshsTree::OnAdjustGenerate[OUT]");
}

void SupportMeshsTree::AddFrustum(TopoModel& mesh, int kind, const RHVector3& c, double topRadius,
                                  double bottomRadius) const {
    // AddTreeMesh passes a centre with x = y = 0, where both cases agree; the kind matters only
    // for a centre off the axis.
    const RHVector3 bottom = kind == 12 ? RHVector3(c.x, c.y, 0.0) : RHVector3(0.0, 0.0, 0.0);
    AddDiscAndSide(mesh, segments, c, topRadius, bottom, bottomRadius);
}

void SupportMeshsTree::AddTreeMesh(TopoModel& mesh, int kind, double h, double rh,
                                   double rf) const {
    // Any other kind, such as the default record of an unknown symbol, gets no mesh.
    if (kind != 12 && kind != 14) return;
    const RHVector3 c(0.0, 0.0, h);
    // The round ends add to the length h: with h = 10, head radius 1 and foot radius 2, a trunk
    // spans z = 0 to 11 and a branch z = -2 to 11.
    AddUpperHemisphere(mesh, stacks, slices, c, rh);
    AddFrustum(mesh, kind, c, rh, rf);
    if (kind == 14) AddLowerHemisphere(mesh, stacks, slices, RHVector3(0.0, 0.0, 0.0), rf);
}

}  // namespace JovSupport
