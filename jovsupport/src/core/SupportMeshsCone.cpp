/*
 * Turns cone symbols into upright support records standing on the plate, and builds their meshes
 * separately. Generate appends records holding only placement and shape values; GenMesh later
 * reads those values back to build the head and shaft. OnAdjustGenerate instead meshes the first
 * symbol at once.
 */
#include "core/SupportMeshsCone.h"

#include "core/DebugLog.h"
#include "jovsupport/JovSupport.h"
#include "mesh/MeshPrimitives.h"

namespace JovSupport {

namespace {

// Foot on the plate under the contact point; the head centre sinkRatio head
// radii below the contact point.
SupportDataPtr ConeRecord(const SupportSymbolCone& cone) {
    // With contact height 10, head radius 0.5 and sink ratio 0.4, the head centre lies at 10 - 0.2
    // = 9.8 and the head reaches up to 10.3, which is 0.3 past the contact point.
    auto r = std::make_shared<SupportData>();
    r->type = JOVSUPPORT_KIND_CONE;
    r->position =
        Vector3f(static_cast<float>(cone.position.x), static_cast<float>(cone.position.y), 0.0f);
    r->values[0] = cone.sinkRatio;
    r->values[1] = cone.position.z - cone.headRadius * cone.sinkRatio;
    r->values[2] = cone.headRadius;
    r->values[3] = cone.footRadius;
    return r;
}

}  // namespace

void SupportMeshsCone::Generate() {
    generateConeMesh();
    char cancel = 0;
    ReportProgress(95.0f, &cancel);
}

int SupportMeshsCone::generateConeMesh() {
    DebugLog("JovSupport::SupportMeshsCone::generateConeMesh[IN]");
    DebugLog("JovSupport::SupportMeshsCone::generateConeMesh===> Symbols.Count(): %d",
             static_cast<int>(Symbols.size()));
    // Without symbols status keeps its value, and Generate still reports 95 percent.
    if (Symbols.empty()) return 0;
    status = 1;
    for (const SupportSymbolPtr& s : Symbols) {
        // Only cone symbols become cones; points or tree symbols added to this
        // generator are left alone.
        auto* cone = dynamic_cast<SupportSymbolCone*>(s.get());
        if (!cone) continue;
        const RHVector3& p = cone->position;
        DebugLog(
            "JovSupport::SupportMeshsCone::generateConeMesh===> psym->GetPosition(): (%f %f %f)",
            p.x, p.y, p.z);
        SupportDataPtr r = ConeRecord(*cone);
        r->mesh.properties[2] = cone->adjusted != 0 ? 1 : 0;
        // The mark is used up by this run: a second run over the same symbol gives a record with
        // property 0. Records of earlier runs stay in the list.
        cone->adjusted = 0;
        r->sourceSymbol = cone;
        // Needs the position set above, since a NaN x would skip the placement. With default scale
        // and rotation the result is a plain shift to the foot point.
        r->UpdateTransform();
        _items2.push_back(r);
    }
    status = 2;
    DebugLog("JovSupport::SupportMeshsCone::generateConeMesh[OUT]");
    return 0;
}

void SupportMeshsCone::GenMesh(const SupportDataPtr& record) {
    if (!record) return;
    // Relies on the order ConeRecord stores: head centre height, head radius, foot radius. The
    // mesh stands at the origin, and the record's transform moves it into place.
    AddConeMesh(record->mesh, record->values[1], record->values[2], record->values[3]);
}

void SupportMeshsCone::OnAdjustGenerate() {
    DebugLog("JovSupport::SupportMeshsCone::OnAdjustGenerate[IN]");
    // Only the first symbol counts; if it is no cone, no record is added, even when cones follow
    // it.
    const auto* cone =
        Symbols.empty() ? nullptr : dynamic_cast<const SupportSymbolCone*>(Symbols.front().get());
    if (cone) {
        // Parameters and transforms keep their defaults; only the mesh and
        // the position say where the cone stands.
        const SupportDataPtr shape = ConeRecord(*cone);
        auto r = std::make_shared<SupportData>();
        r->type = JOVSUPPORT_KIND_CONE;
        r->position = shape->position;
        AddConeMesh(r->mesh, shape->values[1], cone->headRadius, cone->footRadius);
        r->mesh.properties[2] = 1;
        _items2.push_back(r);
    }
    DebugLog("JovSupport::SupportMeshsCone::OnAdjustGenerate[OUT]");
}

void SupportMeshsCone::AddFrustum(TopoModel& mesh, const RHVector3& c, double topRadius,
                                  double bottomRadius) const {
    // The bottom centre is directly below c at height 0, so the shaft stands vertically whatever
    // the contact direction.
    AddDiscAndSide(mesh, segments, c, topRadius, RHVector3(c.x, c.y, 0.0), bottomRadius);
}

void SupportMeshsCone::AddConeMesh(TopoModel& mesh, double h, double rh, double rf) const {
    // Head and shaft share this centre and the radius rh, so the hemisphere's rim meets the
    // shaft's upper edge.
    const RHVector3 c(0.0, 0.0, h);
    AddUpperHemisphere(mesh, stacks, slices, c, rh);
    AddFrustum(mesh, c, rh, rf);
}

}  // namespace JovSupport
