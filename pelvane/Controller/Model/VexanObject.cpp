/*
 * Keeps the selected flag of a preview object and paints its drawer in the colour that goes with
 * it, also when the colours are replaced later.
 */
#include "Controller/Model/VexanObject.h"

#include "Controller/Model/DrawImplementor.h"

VexanObject::VexanObject(ModelDrawImplementor* implementor) : ModelObject(implementor) {
    SetType(OBJECTTYPE::PREVIEW);
}

void VexanObject::SetColors(const QColor& normal, const QColor& selected) {
    ModelObject::SetColors(normal, selected, OutOfBoundaryColor());
    if (DrawImplementor* drawer = GetImplementor()) drawer->SetColor(selected_ ? selected : normal);
}

void VexanObject::SetSelected(bool selected) {
    const bool old = selected_;
    selected_ = selected;
    // Emitted before the repaint below, so a directly connected slot runs while the drawer still
    // has its former colour.
    if (selected != old) emit signalModelSelectedChanged(GetId(), OBJECTTYPE::PREVIEW, selected);
    if (DrawImplementor* drawer = GetImplementor()) {
        drawer->SetColor(selected ? SelectedColor() : NormalColor());
    }
}
