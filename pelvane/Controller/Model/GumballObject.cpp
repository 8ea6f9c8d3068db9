/*
 * Keeps the gumball's position itself and leaves radius and highlight to the drawer.
 */
#include "Controller/Model/GumballObject.h"

#include "Controller/Model/GumballDrawImplementor.h"

GumballObject::GumballObject(DrawImplementor* implementor) : SimpleObject(implementor) {
    SetType(OBJECTTYPE::GUMBALL);
}

void GumballObject::SetPosition(const QVector3D& position) {
    position_ = position;
    // Qualified, since the plain name would call this method again without end.
    ObjectBase::SetPosition(position);
}

GumballDrawImplementor* GumballObject::GumballImplementor() const {
    // Null without a drawer or with one of another kind; the setter then does nothing and the
    // getters answer with the default radius or a zero highlight.
    return dynamic_cast<GumballDrawImplementor*>(GetImplementor());
}

double GumballObject::GetRadius() const {
    const GumballDrawImplementor* implementor = GumballImplementor();
    return implementor ? implementor->GetRadius() : GumballDrawImplementor::kDefaultRadius;
}

void GumballObject::SetHighlight(const QVector3D& highlight) {
    if (GumballDrawImplementor* implementor = GumballImplementor())
        implementor->SetHighlight(highlight);
}

QVector3D GumballObject::GetHighlight() const {
    const GumballDrawImplementor* implementor = GumballImplementor();
    return implementor ? implementor->GetHighlight() : QVector3D();
}
