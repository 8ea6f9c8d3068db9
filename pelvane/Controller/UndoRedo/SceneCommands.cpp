#include "Controller/UndoRedo/SceneCommands.h"

#include "Controller/Model/ModelObject.h"
#include "Engine/Model/Behavior.h"

ModelMatrixState ModelMatrixState::Of(const ModelObject& model) {
    ModelMatrixState state;
    state.rotateScale = model.GetBehavior()->GetRotateScaleMatrix();
    state.position = model.GetBehavior()->GetPosition();
    state.rotation = model.GetBehavior()->GetRotationMatrix();
    state.recorded = true;
    return state;
}

void ModelMatrixState::RestoreTo(ModelObject& model) const {
    Behavior* behavior = model.GetBehavior();
    behavior->SetPosition(position);
    behavior->SetRotateScaleMatrix(rotateScale);
    behavior->SetRotationMatrix(rotation);
    model.UpdateTotalBoundingBox();
}

MatrixChangedCommand::MatrixChangedCommand(const QList<ModelObject*>& models,
                                           const QMap<QString, ModelMatrixState>& before)
    : models_(models), before_(before) {
    for (const ModelObject* model : models_) {
        after_.insert(model->GetId(), ModelMatrixState::Of(*model));
    }
}

void MatrixChangedCommand::Restore(const QMap<QString, ModelMatrixState>& states) {
    for (ModelObject* model : models_) states.value(model->GetId()).RestoreTo(*model);
}

void MatrixChangedCommand::undo() {
    Restore(before_);
}
void MatrixChangedCommand::redo() {
    Restore(after_);
}

VisibleCommand::VisibleCommand(const QList<ModelObject*>& models) : models_(models) {}

VisibleCommand::~VisibleCommand() {
    if (shown_) return;
    for (ModelObject* model : models_) model->Delete();
}

void VisibleCommand::undo() {
    for (ModelObject* model : models_) model->SetVisible(false);
    shown_ = false;
}

void VisibleCommand::redo() {
    for (ModelObject* model : models_) model->SetVisible(true);
    shown_ = true;
}

RemoveCommand::RemoveCommand(const QList<ModelObject*>& objects, QUndoCommand* parent)
    : QUndoCommand(parent), objects_(objects) {}

RemoveCommand::~RemoveCommand() {
    if (!removed_) return;
    for (ModelObject* object : objects_) {
        if (!object->IsVisible()) object->Delete();
    }
}

void RemoveCommand::undo() {
    for (ModelObject* object : objects_) object->SetVisible(true);
    removed_ = false;
}

void RemoveCommand::redo() {
    for (ModelObject* object : objects_) object->SetVisible(false);
    removed_ = true;
}
