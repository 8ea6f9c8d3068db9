// SupportMeshsCylinder::GenMesh: the meshes of the cylinder generator's
// records, built from primitives or copied from templates.
#include "core/DebugLog.h"
#include "core/SupportMeshsCylinder.h"
#include "mesh/MeshPrimitives.h"

namespace JovSupport {

// Chooses the shape by record type, with values[1] as a length and values[2] and values[3] as
// upper and lower sizes. A null record or an unlisted type changes nothing.
void SupportMeshsCylinder::GenMesh(const SupportDataPtr& record) {
    if (!record) return;
    SupportData& r = *record;
    const int S = sphereStacks, L = sphereSlices, N = cylinderSegments;
    const RHVector3 o;
    const double length = r.values[1], top = r.values[2], bottom = r.values[3];
    const RHVector3 h(0.0, 0.0, length);
    switch (r.type) {
        case 2:
            AddUpperHemisphere(r.mesh, S, L, o, top);
            AddLowerHemisphere(r.mesh, S, L, o, top);
            // Type 2 has the same geometry as type 3 but also refreshes the record's transform and
            // box here; the other types leave that to the caller.
            r.UpdateTransform();
            r.UpdateBoundingBox();
            break;
        case 3:
            AddUpperHemisphere(r.mesh, S, L, o, top);
            AddLowerHemisphere(r.mesh, S, L, o, top);
            break;
        case 4:
            AddUpperHemisphere(r.mesh, S, L, h, top);
            AddFrustum(r.mesh, N, h, top, bottom, 1);
            break;
        case 5:
            // With length 5 the upper hemisphere is centred at z = 5 and the lower one at the
            // origin, each using the frustum's radius at that end so the parts meet.
            AddUpperHemisphere(r.mesh, S, L, h, top);
            AddFrustum(r.mesh, N, h, top, bottom, 0);
            AddLowerHemisphere(r.mesh, S, L, o, bottom);
            break;
        case 6:
            // Runs down from the origin: length 5 spans z = -5 to 0.
            AddCylinder(N, RHVector3(0.0, 0.0, -length), o, top, top, r.mesh);
            break;
        case 15:
            // CopyFrom replaces the mesh's lists, so earlier geometry in the record is dropped.
            r.mesh.CopyFrom(templates.hexRingThin);
            break;
        case 16:
            r.mesh.CopyFrom(templates.post);
            break;
        case 18:
            r.mesh.CopyFrom(templates.tab);
            break;
        case 19:
            DebugLog("JovSupport::SupportMeshsCylinder::GenMesh===> AddBrim: %f",
                     static_cast<double>(plateWidth));
            DebugLog("JovSupport::SupportMeshsCylinder::GenMesh===> AddBrim: %f",
                     static_cast<double>(plateDepth));
            AddBrim(r.mesh, top, bottom, o, plateWidth, plateDepth, length);
            break;
        default:
            break;
    }
}

}  // namespace JovSupport
