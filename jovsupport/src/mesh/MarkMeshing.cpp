/*
 * Composes a mark's mesh from shared sphere and frustum pieces in the record's local frame;
 * adjoining pieces use the same ring centre and radius, so the mesh's welding can join them.
 */
#include "mesh/MarkMeshing.h"

#include "mesh/MeshPrimitives.h"

namespace JovSupport {

void GenMarkMesh(SupportData& r) {
    const RHVector3 o;
    const RHVector3 h(0.0, 0.0, r.values[1]);
    const double top = r.values[2], bottom = r.values[3];
    switch (r.type) {
        case 2:
        case 8:
        case 10:
            AddUpperHemisphere(r.mesh, 12, 12, o, top);
            AddLowerHemisphere(r.mesh, 12, 12, o, top);
            break;
        case 13:
            AddUpperHemisphere(r.mesh, 12, 12, h, top);
            AddMarkFrustum(r.mesh, 13, h, top, bottom);
            AddLowerHemisphere(r.mesh, 12, 12, o, bottom);
            break;
        // No lower hemisphere here: the frustum's own bottom disc closes the foot flat at z = 0.
        case 11:
            AddUpperHemisphere(r.mesh, 12, 12, h, top);
            AddMarkFrustum(r.mesh, 11, h, top, bottom);
            break;
        default:
            return;
    }
    r.UpdateTransform();
    r.UpdateBoundingBox();
}

}  // namespace JovSupport
