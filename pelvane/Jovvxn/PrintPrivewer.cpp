/*
 * Builds a preview object for each given model and for its visible supports and symbols, then
 * swaps the real objects for these while a preview is on. CreatePreviewObjects has to run before
 * EnterPreview, which makes no previews itself. EnterPreview records visibility by object id and
 * hides the real objects, and ExitPreview hides the previews and applies the record. The two steps
 * share the visibility map and the guarded preview list.
 */
#include "Jovvxn/PrintPrivewer.h"

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Model/VexanObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/SceneTypes.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"

namespace {

// The support and symbol objects of a model, supports first.
QList<ModelObject*> SupportsAndSymbolsOf(const QString& modelId) {
    QList<ModelObject*> out;
    // A model without registered support data gives an empty list, so callers loop over the result
    // without a test.
    const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), modelId);
    if (!data) return out;
    for (SupportObject* support : data->GetAllSupportObjects()) out.append(support);
    for (int mode : {USER, CONE, TREE}) {
        for (SymbolObject* symbol : data->GetSymbolObjects(mode)) out.append(symbol);
    }
    return out;
}

// Symbols are searched model by model, since the id alone does not tell its owner; null when
// neither kind has it.
ModelObject* FindSupportOrSymbol(const QString& id) {
    if (SupportObject* support = FindSupportObjectData(id)) return support;
    for (const SupportData* data : ObjectIdList::Objects(SupportDataRegistry())) {
        SymbolObject* symbol = nullptr;
        if (data && data->FindSymbolObject(id, symbol)) return symbol;
    }
    return nullptr;
}

}  // namespace

PrintPrivewer::PrintPrivewer(QObject* parent) : QObject(parent) {}

PrintPrivewer::~PrintPrivewer() {
    ClearPreviewObjects();
}

void PrintPrivewer::CreatePreviewObjects(const QList<ModelObject*>& objects) {
    // This previewer's own previews are deleted below: a list that holds
    // them (the visible objects during the preview) must not be walked
    // with them in it.
    const QList<ModelObject*> own = PreviewObjects();
    QList<ModelObject*> sources;
    for (ModelObject* object : objects) {
        if (!own.contains(object)) sources.append(object);
    }
    ClearPreviewObjects();
    ModelObjectGenerator* generator = ModelObjectGenerator::Instance();
    for (ModelObject* object : sources) {
        // A source without a mesh gets no preview (the generator logs it).
        if (ModelObject* preview = generator->GenerateVxnObject(object, false, false))
            previewObjects_.append(preview);
        for (ModelObject* support : SupportsAndSymbolsOf(object->GetId())) {
            // Visibility is read at this moment: once HideModels has hidden the supports, a call
            // would make previews of the models alone.
            if (!support->IsVisible()) continue;
            if (ModelObject* preview = generator->GenerateVxnObject(support, false, false))
                previewObjects_.append(preview);
        }
    }
}

void PrintPrivewer::EnterPreview(const QList<ModelObject*>& objects) {
    // A second entry would save the already hidden state and so lose the visibility to restore.
    if (previewing_) return;
    SaveVisibility(objects);
    HideModels(objects);
    // Comes after HideModels, because the list may hold previews too and those would be hidden
    // again.
    SetPreviewVisible(true);
    previewing_ = 1;
}

void PrintPrivewer::ExitPreview() {
    SetPreviewVisible(false);
    RestoreVisibility();
    previewing_ = 0;
}

void PrintPrivewer::SaveVisibility(const QList<ModelObject*>& objects) {
    visibility_.clear();
    for (ModelObject* object : objects) {
        // Previews get no entry, so RestoreVisibility does not undo the hiding done by
        // ExitPreview.
        if (object->GetType() == OBJECTTYPE::PREVIEW) continue;
        visibility_[object->GetId()] = object->IsVisible();
        for (ModelObject* support : SupportsAndSymbolsOf(object->GetId()))
            visibility_[support->GetId()] = support->IsVisible();
    }
}

void PrintPrivewer::HideModels(const QList<ModelObject*>& objects) {
    for (ModelObject* object : objects) {
        object->SetVisible(false);
        // Selection is not saved, so leaving the preview brings back visibility only.
        object->SetSelected(false);
        for (ModelObject* support : SupportsAndSymbolsOf(object->GetId())) {
            support->SetVisible(false);
            support->SetSelected(false);
        }
    }
}

QList<ModelObject*> PrintPrivewer::PreviewObjects() const {
    QList<ModelObject*> out;
    for (const QPointer<ModelObject>& preview : previewObjects_) {
        // The guarded pointer turns null once its object is deleted, so such entries drop out
        // here.
        if (preview) out.append(preview.data());
    }
    return out;
}

void PrintPrivewer::SetPreviewVisible(bool visible) {
    for (ModelObject* preview : PreviewObjects()) {
        preview->SetVisible(visible);
        preview->SetSelected(visible);
    }
}

void PrintPrivewer::RestoreVisibility() {
    for (auto it = visibility_.cbegin(); it != visibility_.cend(); ++it) {
        // Ids are looked up afresh, models first, because an object may have been deleted since
        // the save.
        if (ModelObject* model = FindModelObjectById(it.key())) {
            model->SetVisible(it.value());
        } else if (ModelObject* support = FindSupportOrSymbol(it.key())) {
            support->SetVisible(it.value());
        }
    }
}

void PrintPrivewer::ClearPreviewObjects() {
    // The deletions' handlers may reach this previewer: the list is taken
    // first, so that none of them sees a preview that is already going.
    const QList<QPointer<ModelObject>> previews = previewObjects_;
    previewObjects_.clear();
    for (const QPointer<ModelObject>& preview : previews) {
        if (preview) preview->Delete();
    }
}
