/*
 * Builds floor blocks on ModelObject's transform, colours and boxes, giving each copied block a
 * drawer of its own.
 */
#include "Controller/Model/FloorObject.h"

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Scene/SceneSetting.h"

namespace {
ModelDrawImplementor* CloneDrawer(const FloorObject& source) {
    if (auto* drawer = dynamic_cast<ModelDrawImplementor*>(
            source.GetImplementor() ? source.GetImplementor()->Clone() : nullptr)) {
        return drawer;
    }
    // A source without a drawer still gives a copy that can be coloured and handed buffers.
    return new ModelDrawImplementor;
}
}  // namespace

FloorObject::FloorObject(ModelDrawImplementor* implementor) : ModelObject(implementor) {
    SetType(OBJECTTYPE::FLOOR);
    if (implementor) implementor->SetColor(SceneSetting::Instance()->GetColors()[28]);
}

FloorObject::FloorObject(const FloorObject& source) : ModelObject(CloneDrawer(source)) {
    SetType(OBJECTTYPE::FLOOR);
    SetColors(source.NormalColor(), source.SelectedColor(), source.OutOfBoundaryColor());
}

void FloorObject::UpdateBoundingBox() {
    ModelObject::UpdateBoundingBox();
    // Must come second: the total box is merged from the local box just computed.
    UpdateTotalBoundingBox();
}
