/*
 * Keeps a mesh object's boxes, colours and drawer in step with its transform and display state.
 * The transform lives in behavior_: its rotation and scale signal recomputes the local box, and
 * its matrix signal is passed on as signalModelUpdate. Stored boxes leave out the translation, so
 * a move needs no recomputation. The total box is derived from local boxes and has to be rebuilt
 * after they change. The state setters record the state, while ApplyStateColor alone picks the
 * colour from it and the out-of-boundary flag.
 */
#include "Controller/Model/ModelObject.h"

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

ModelObject::ModelObject(ModelDrawImplementor* implementor)
    : ObjectBase(implementor), behavior_(new Behavior) {
    SetType(OBJECTTYPE::MODEL);
    ConnectBehavior();
}

ModelObject::ModelObject(const ModelObject& source)
    : ObjectBase(source.GetImplementor() ? source.GetImplementor()->Clone()
                                         : new ModelDrawImplementor),
      normalColor_(source.normalColor_),
      selectedColor_(source.selectedColor_),
      outOfBoundaryColor_(source.outOfBoundaryColor_),
      hoveredColor_(source.hoveredColor_),
      editingColor_(source.editingColor_),
      meshKey_(source.meshKey_),
      floorIndex_(source.floorIndex_),
      behavior_(source.behavior_->Clone()),
      totalBox_(source.totalBox_) {
    SetType(OBJECTTYPE::MODEL);
    // Taken over directly, because UpdateBoundingBox would look for mesh data under the new id.
    SetLocalBoundingBox(source.GetLocalBoundingBox());
    if (ModelDrawImplementor* drawer = GetModelImplementor()) {
        drawer->SetSelected(false);
        drawer->SetEditing(false);
    }
    ConnectBehavior();
    ApplyStateColor();
}

ModelObject::~ModelObject() {
    delete behavior_;
}

void ModelObject::ConnectBehavior() {
    connect(behavior_, &Behavior::signalRotAndScaleUpdate, this, &ModelObject::OnRotAndScaleChange);
    connect(behavior_, &Behavior::signalMatrixUpdate, this, &ModelObject::OnMatrixChage);
}

ModelDrawImplementor* ModelObject::GetModelImplementor() const {
    // Unchecked cast: the drawer must be a ModelDrawImplementor or null, also when it is replaced
    // through SetImplementor.
    return static_cast<ModelDrawImplementor*>(GetImplementor());
}

void ModelObject::SetVisible(bool visible) {
    if (visible == IsVisible()) return;
    SetVisibleFlag(visible);
    emit signalModelVisible(GetId(), GetType(), visible);
}

void ModelObject::Delete() {
    // Frees nothing here: the object lives on, and whoever listens to the signal has to act on it.
    emit signalDeleteObject(GetId());
}

QMatrix4x4 ModelObject::GetMatrix() const {
    return behavior_->GetModelMatrix();
}

BoundingBox ModelObject::TranslateBoundingBox(const BoundingBox& box) const {
    return box.Translated(behavior_->GetWorldOrigin());
}

BoundingBox ModelObject::GetBoundingBox() const {
    return TranslateBoundingBox(totalBox_);
}

BoundingBox ModelObject::GetModelBoundingBox() const {
    return TranslateBoundingBox(GetLocalBoundingBox());
}

void ModelObject::SetTotalBoundingBox(const BoundingBox& box) {
    totalBox_ = box;
    if (ModelDrawImplementor* drawer = GetModelImplementor()) drawer->SetTotalBox(totalBox_);
}

void ModelObject::UpdateTotalBoundingBox() {
    BoundingBox box;
    if (const SupportData* supports = ObjectIdList::Find(SupportDataRegistry(), GetId())) {
        // Local boxes are merged unmoved, which presumes that supports and symbols share this
        // model's translation. Hidden ones and those without a mesh key are left out.
        auto merge = [&box](const ModelObject* object) {
            if (object->IsVisible() && !object->GetMeshKey().isEmpty()) {
                box.Merge(object->GetLocalBoundingBox());
            }
        };
        for (int kind : {2, 3, 4}) {
            for (const ModelObject* object : supports->GetSupportObjects(kind)) merge(object);
            for (const ModelObject* object : supports->GetSymbolObjects(kind)) merge(object);
        }
    }
    box.Merge(GetLocalBoundingBox());
    SetTotalBoundingBox(box);
}

void ModelObject::MergeIntoTotalBoundingBox(const ModelObject* object) {
    if (!object || !object->IsVisible() || object->GetMeshKey().isEmpty()) return;
    // Can only grow the box: after a support is hidden or shrinks, UpdateTotalBoundingBox has to
    // start over from an empty one.
    BoundingBox box = totalBox_;
    box.Merge(object->GetLocalBoundingBox());
    SetTotalBoundingBox(box);
}

void ModelObject::Translate(const QVector3D& offset) {
    behavior_->Translate(offset);
}
void ModelObject::SetCenter(const QVector3D& center) {
    behavior_->SetCenter(center);
}
QVector3D ModelObject::GetCenter() const {
    return behavior_->GetCenter();
}
QVector3D ModelObject::GetScale() const {
    return behavior_->GetScale();
}
QMatrix4x4 ModelObject::GetRotateScaleMatrix() const {
    return behavior_->GetRotateScaleMatrix();
}
QMatrix4x4 ModelObject::GetRotationMatrix() const {
    return behavior_->GetRotationMatrix();
}
QVector3D ModelObject::GetWorldOrigin() const {
    return behavior_->GetWorldOrigin();
}

void ModelObject::RotateByAngles(const QVector3D& anglesDeg) {
    behavior_->RotateByAngles(anglesDeg);
    // The total box does not follow a changed local box by itself.
    UpdateTotalBoundingBox();
}

void ModelObject::SetScale(const QVector3D& scale) {
    behavior_->SetScale(scale);
    UpdateTotalBoundingBox();
}

QVector3D ModelObject::GetWorldCenter() const {
    return (GetMatrix() * QVector4D(GetCenter(), 1.0f)).toVector3D();
}

void ModelObject::ResetCenter() {
    const BoundingBox box = GetBoundingBox();
    if (box.IsEmpty()) return;
    SetCenter(box.GetCenter());
}

void ModelObject::LandToBase() {
    const BoundingBox box = GetBoundingBox();
    // The total box is used, so visible supports count for the lowest point. One at z = -2 moves
    // up by 2, one at 3 moves down by 3, and one already at 0 skips Translate.
    if (box.IsEmpty() || box.GetMin().z() == 0.0f) return;
    Translate(QVector3D(0.0f, 0.0f, -box.GetMin().z()));
}

void ModelObject::ApplyStateColor() {
    DrawImplementor* drawer = GetImplementor();
    if (!drawer) return;
    // Being out of boundary hides every state colour; the state itself is kept and shows again
    // once the flag is cleared and the colour reapplied.
    if (outOfBoundary_) {
        drawer->SetColor(outOfBoundaryColor_);
        return;
    }
    switch (state_) {
        case SELECTED:
            drawer->SetColor(selectedColor_);
            break;
        case HOVERED:
            drawer->SetColor(hoveredColor_);
            break;
        case EDITING:
            drawer->SetColor(editingColor_);
            break;
        default:
            drawer->SetColor(normalColor_);
            break;
    }
}

void ModelObject::SetSelected(bool selected) {
    const int old = state_;
    state_ = selected ? SELECTED : NORMAL;
    // Compares selectedness, not states: HOVERED to SELECTED emits, SELECTED to SELECTED does not.
    // state_ is already set, so a directly connected slot that calls GetState gets the new value.
    if (selected != (old == SELECTED)) {
        emit signalModelSelectedChanged(GetId(), GetType(), selected);
    }
    if (ModelDrawImplementor* drawer = GetModelImplementor()) drawer->SetSelected(selected);
    if (!outOfBoundary_) ApplyStateColor();
}

void ModelObject::SetHovered(bool hovered) {
    if (hovered) {
        // A repeated hover must not save HOVERED as the state to return to. Hovering a selected
        // object saves 1 and un-hovering restores 1.
        if (state_ == HOVERED) return;
        savedState_ = state_;
        state_ = HOVERED;
    } else {
        // Un-hovering an object that is not hovered keeps its state.
        if (state_ != HOVERED) return;
        state_ = savedState_;
    }
    ApplyStateColor();
}

void ModelObject::SetEditing(bool editing) {
    state_ = editing ? EDITING : NORMAL;
    if (ModelDrawImplementor* drawer = GetModelImplementor()) drawer->SetEditing(editing);
    ApplyStateColor();
}

void ModelObject::SetOutOfBoundary(bool outside) {
    if (outside != outOfBoundary_) {
        outOfBoundary_ = outside;
        emit signalModelOutOfBoundary(GetId(), GetType(), outside);
    }
    if (IsVisible()) ApplyStateColor();
}

void ModelObject::SetColors(const QColor& normal, const QColor& selected,
                            const QColor& outOfBoundary) {
    normalColor_ = normal;
    selectedColor_ = selected;
    outOfBoundaryColor_ = outOfBoundary;
    ApplyStateColor();
}

void ModelObject::SetHoverColors(const QColor& normal, const QColor& selected,
                                 const QColor& hovered, const QColor& editing) {
    normalColor_ = normal;
    selectedColor_ = selected;
    hoveredColor_ = hovered;
    editingColor_ = editing;
    // No separate colour for out of boundary: with the flag set, these objects show the normal
    // colour in every state.
    outOfBoundaryColor_ = normal;
    ApplyStateColor();
}

void ModelObject::SetMeshData(const MeshData* mesh) {
    ModelDrawImplementor* drawer = GetModelImplementor();
    if (!drawer || !mesh) return;
    // The drawer keeps the buffer numbers and the count, not the mesh, so a mesh with new buffers
    // has to be handed in again.
    drawer->SetBuffers(mesh->VertexBuffer(), mesh->NormalBuffer(), mesh->VertexCount());
}

void ModelObject::SetClipMode(int mode) {
    if (ModelDrawImplementor* drawer = GetModelImplementor()) drawer->SetClipMode(mode);
}

void ModelObject::SetClipHeight(double z) {
    const QVector3D origin = GetWorldOrigin();
    const BoundingBox local = GetLocalBoundingBox();
    // Strictly between bottom and top, so a plane that only touches gets no cut face. With origin
    // z = 5 and local z from 0 to 10, a height of 12 cuts and 15 does not.
    const bool inside = !local.IsEmpty() && z > origin.z() + local.GetMin().z() &&
                        z < origin.z() + local.GetMax().z();
    if (ModelDrawImplementor* drawer = GetModelImplementor()) drawer->SetClip(inside, z);
}

void ModelObject::OnRotAndScaleChange() {
    UpdateBoundingBox();
}

void ModelObject::OnMatrixChage() {
    emit signalModelUpdate(GetId());
}
