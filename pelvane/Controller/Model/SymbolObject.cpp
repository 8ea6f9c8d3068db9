/*
 * Keeps the state of a support symbol and reuses the support helpers for its box, owner lookup and
 * record matrix. One symbol can carry several mapping ids, added without duplicates and removed
 * one by one. As with supports, the box excludes the owner's world origin, which SetClipHeight
 * adds back.
 */
#include "Controller/Model/SymbolObject.h"

#include <QtDebug>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Scene/SceneSetting.h"

SymbolObject::SymbolObject(ModelDrawImplementor* implementor, const QString& modelId)
    : ModelObject(implementor), modelId_(modelId) {
    SetType(OBJECTTYPE::SYMBOL);
}

void SymbolObject::AddMappingId(const QString& id) {
    if (!mappingIds_.contains(id)) mappingIds_.append(id);
}

void SymbolObject::RemoveMappingID(const QString& id) {
    // The log line is written even when id was not listed; the count is the one after removal.
    mappingIds_.removeOne(id);
    qInfo().noquote() << QStringLiteral("%1 SymbolObject Del mappingId: %2, Count: %3")
                             .arg(GetId(), id)
                             .arg(mappingIds_.size());
}

void SymbolObject::SetSymbolType(int type) {
    ApplyTypeColors(type);
    symbolType_ = type;
}

void SymbolObject::ApplyTypeColors(int type) {
    const QColor* p = SceneSetting::Instance()->GetColors();
    switch (type) {
        case CONE:
            SetHoverColors(p[16], p[18], p[19], p[20]);
            break;
        case TREE:
        case TREEBRANCH:
            SetHoverColors(p[10], p[12], p[13], p[14]);
            break;
        // Unlike a support, a symbol of any other kind is repainted with the default row, so
        // changing from CONE to such a kind drops the cone colours.
        default:
            SetHoverColors(p[22], p[22], p[23], p[24]);
            break;
    }
}

void SymbolObject::SyncRecordMatrix() {
    MatrixToRecord(GetMatrix(), record_.transform);
}

void SymbolObject::UpdateBoundingBox() {
    SetLocalBoundingBox(SupportMeshBox(*this, modelId_));
}

void SymbolObject::SetClipHeight(double z) {
    const ModelObject* owner = SupportOwner(modelId_);
    const QVector3D t = owner ? owner->GetWorldOrigin() : QVector3D();
    const BoundingBox local = GetLocalBoundingBox();
    // An empty box never counts as cut, so the drawer is then told to switch clipping off.
    const bool cut =
        !local.IsEmpty() && z > t.z() + local.GetMin().z() && z < t.z() + local.GetMax().z();
    if (ModelDrawImplementor* drawer = GetModelImplementor()) drawer->SetClip(cut, z);
}

TreeObject::TreeObject(ModelDrawImplementor* implementor, const QString& modelId)
    : SymbolObject(implementor, modelId) {}
