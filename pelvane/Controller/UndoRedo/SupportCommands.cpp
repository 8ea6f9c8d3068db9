/*
 * Switches the visibility of support and symbol objects for single support edits. The commands
 * hold guarded pointers and test them before use, and the add and remove steps then update the box
 * of the model found by id. A flag written by undo and redo tells the destructors of these two
 * whether the step's objects are out of the scene and may be deleted.
 */
#include "Controller/UndoRedo/SupportCommands.h"

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/ModelData.h"

namespace {
void UpdateModelBox(const QString& modelId) {
    const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), modelId);
    if (data && data->GetModel()) data->GetModel()->UpdateTotalBoundingBox();
}

void SetVisible(const QList<QPointer<ModelObject>>& objects, bool visible) {
    for (ModelObject* object : objects) {
        if (object) object->SetVisible(visible);
    }
}
}  // namespace

AddSupportCommand::AddSupportCommand(const QString& modelId, const QString& objectId,
                                     SupportMode mode)
    : modelId_(modelId) {
    setText(QStringLiteral("AddSupport"));
    const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    if (!data) return;
    if (mode == USER) {
        SymbolObject* symbol = nullptr;
        if (data->FindSymbolObject(objectId, symbol)) objects_.append(symbol);
    } else if (mode >= CONE && mode <= CONTACTAREA) {
        SupportObject* support = nullptr;
        if (data->FindSupportObject(objectId, support)) objects_.append(support);
    }
}

// applied_ starts false, so a command that never ran is treated like an undone one.
AddSupportCommand::~AddSupportCommand() {
    if (applied_) return;
    for (ModelObject* object : objects_) {
        if (object && !object->IsVisible()) object->Delete();
    }
}

void AddSupportCommand::redo() {
    applied_ = true;
    SetVisible(objects_, true);
    UpdateModelBox(modelId_);
}

void AddSupportCommand::undo() {
    applied_ = false;
    for (ModelObject* object : objects_) {
        if (!object) continue;
        object->SetVisible(false);
        // An object that is no longer shown must not stay selected; redo shows it again without
        // selecting it.
        object->SetSelected(false);
    }
    UpdateModelBox(modelId_);
}

HideSupportCommand::HideSupportCommand(ModelObject* object) : object_(object) {
    setText(QStringLiteral("HideSupport"));
}

void HideSupportCommand::redo() {
    if (object_) object_->SetVisible(false);
}

void HideSupportCommand::undo() {
    if (object_) object_->SetVisible(true);
}

RemoveSupportCommand::RemoveSupportCommand(const QString& modelId, ModelObject* object)
    : RemoveSupportCommand(modelId, QList<ModelObject*>{object}) {}

RemoveSupportCommand::RemoveSupportCommand(const QString& modelId,
                                           const QList<ModelObject*>& objects)
    : modelId_(modelId) {
    setText(QLatin1String(kTextKey));
    for (ModelObject* object : objects) objects_.append(object);
}

RemoveSupportCommand::~RemoveSupportCommand() {
    if (!removed_) return;
    for (ModelObject* object : objects_) {
        // An object that another step has shown again is in use, so it stays although this command
        // removed it.
        if (!object || object->IsVisible()) continue;
        if (auto* symbol = qobject_cast<SymbolObject*>(object)) {
            if (!symbol->IsHidden() && symbol->MappingIdCount() == 0) symbol->Delete();
        } else if (auto* support = qobject_cast<SupportObject*>(object)) {
            if (!support->IsHidden()) support->Delete();
        }
    }
}

void RemoveSupportCommand::redo() {
    SetVisible(objects_, false);
    removed_ = true;
    UpdateModelBox(modelId_);
}

void RemoveSupportCommand::undo() {
    SetVisible(objects_, true);
    removed_ = false;
    UpdateModelBox(modelId_);
}
