// Floors under the models and the scene's side of support editing.
#include <QLocale>

#include "Common/Translation.h"
#include "Common/UserAsker.h"
#include "Controller/Model/FloorObject.h"
#include "Controller/Model/GumballHolder.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Scene/Floor.h"
#include "Controller/Scene/FloorControl.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/PlateShapes.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportAuto.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/UndoRedo/FloorCommands.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/ModelData.h"

namespace {
// Floor blocks are ModelObjects too, so lists from the scene can mix them with real models. Code
// that moves, assigns or records models filters them out here, and the order of the rest is kept.
QList<ModelObject*> WithoutFloorBlocks(const QList<ModelObject*>& objects) {
    QList<ModelObject*> models;
    for (ModelObject* object : objects) {
        if (object->GetType() != OBJECTTYPE::FLOOR) models.append(object);
    }
    return models;
}

// Walks the registry instead of the selection or the visible objects, so a floor snapshot made
// from it also covers hidden models. Entries without a model are passed over.
QList<ModelObject*> AllModels() {
    QList<ModelObject*> models;
    for (const ModelData* data : ObjectIdList::Objects(ModelDataRegistry())) {
        ModelObject* model = data->GetModel();
        if (model && model->GetType() != OBJECTTYPE::FLOOR) models.append(model);
    }
    return models;
}

// A null floor gives an empty list, so callers can pass the result of a map lookup by floor number
// without testing it first.
QList<ModelObject*> BlocksOf(const Floor* floor) {
    QList<ModelObject*> blocks;
    if (floor) {
        for (FloorObject* block : floor->Blocks()) blocks.append(block);
    }
    return blocks;
}
}  // namespace

// Adds a floor on top of the present ones, registers its blocks with the scene and moves models
// standing about level with its top onto it. The moves, the new blocks and the floor state go into
// one MultiCommand, so a single undo takes all of it back.
void SceneManager::AddFloor(int height) {
    if (!floorControl_ || floorControl_->Templates().size() < 2) return;
    // The record starts before anything moves, so undo lowers the models
    // that the new floor lifted.
    const QList<ModelObject*> models = WithoutFloorBlocks(GetModelObjects(true));
    QMap<QString, ModelMatrixState> before;
    for (const ModelObject* model : models)
        before.insert(model->GetId(), ModelMatrixState::Of(*model));
    const FloorSnapshot floorsBefore = FloorSnapshot::Of(*floorControl_, AllModels());
    Floor* floor = floorControl_->AddFloor(height);
    if (!floor) return;
    const QList<ModelObject*> blocks = BlocksOf(floor);
    for (ModelObject* block : blocks) {
        objects_.Append(block);
        // Showing or hiding a block, by undo for instance, reports back through this signal, which
        // lets OnFloorVisibleChanged keep the announced floor count in step.
        connect(block, &ModelObject::signalModelVisible, this,
                &SceneManager::OnFloorVisibleChanged);
        connect(block, &ObjectBase::signalDeleteObject, this, &SceneManager::OnObjectDelete);
    }
    const int count = floorControl_->GetFloorCount();
    // The count already includes the new floor, so this is the height of its upper side.
    const float top = float(floorControl_->GetTotalHeight(count));
    QList<ModelObject*> remembered;
    for (ModelObject* model : models) {
        float z = model->GetModelBoundingBox().GetMin().z();
        // Catches models whose underside is less than 2 below the new top. With a top of 50, a
        // bottom at 48.5 gives -1.5 and is taken; one at 48 gives exactly -2 and is not, and one
        // at 50 is already high enough. The caught model is first lowered to z = 0 with its
        // supports, then handed to AssignModelsToFloor below.
        if (z - top < 0.0f && z - top > -2.0f) {
            const QVector3D offset(0.0f, 0.0f, -z);
            model->Translate(offset);
            MoveSupports(model->GetId(), offset);
            remembered.append(model);
        }
        // Read again because the model may just have been lowered to 0. Such a model fails the
        // next test and gets its floor from AssignModelsToFloor, while one at or above the top is
        // only given the new index and keeps its height.
        z = model->GetModelBoundingBox().GetMin().z();
        if (!(z < top)) model->SetFloorIndex(count);
    }
    floorControl_->AssignModelsToFloor(count, remembered);
    SaveModelStates(remembered);
    auto* command = new MultiCommand;
    for (ModelObject* model : remembered) {
        // Uses the state taken before the floor was added, not the current one, since the model
        // has been moved by now.
        command->AddCommand(new MatrixChangedCommand(model, before.value(model->GetId())));
    }
    command->AddCommand(new VisibleCommand(blocks));
    command->AddCommand(new FloorStateCommand(floorControl_, floorsBefore));
    UndoManager::Instance()->AddCommand(command, false);
    SwapGumballToEnd();
    UpdateGumball();
    AnnounceFloorCount();
}

// Floors are numbered from 1; number 0 stands for the level beneath the added floors and has no
// height to set. A height outside the limits or equal to the present one returns early, so no
// empty step lands on the undo stack.
void SceneManager::SetFloorHeight(int n, int height) {
    if (!floorControl_ || n < 1 || n > floorControl_->GetFloorCount()) return;
    const Floor* floor = floorControl_->GetFloors().value(n);
    if (!floor || height < FloorControl::kMinHeight || height > FloorControl::kMaxHeight ||
        height == floor->Height()) {
        return;
    }
    // Every model and every block at or above floor n moves, so all of them
    // are recorded.
    QList<ModelObject*> list = GetSelectedObjects(false);
    const QList<ModelObject*> models = GetModelObjects(true);
    for (ModelObject* model : models) {
        if (!list.contains(model)) list.append(model);
    }
    const QMap<int, Floor*> floors = floorControl_->GetFloors();
    // Blocks below floor n stay where they are: with three floors and n = 2, those of floors 2 and
    // 3 are added.
    for (int i = n; i <= floorControl_->GetFloorCount(); ++i) {
        for (ModelObject* block : BlocksOf(floors.value(i))) {
            if (!list.contains(block)) list.append(block);
        }
    }
    SaveModelStates(list);
    const FloorSnapshot floorsBefore = FloorSnapshot::Of(*floorControl_, AllModels());
    floorControl_->SetFloorHeight(n, height, WithoutFloorBlocks(models));
    auto* command = new MultiCommand;
    command->AddCommand(new MatrixChangedCommand(list, savedStates_));
    command->AddCommand(new FloorStateCommand(floorControl_, floorsBefore));
    UndoManager::Instance()->AddCommand(command, false);
    UpdateGumball();
}

// Unlike the other floor operations this accepts 0, which takes the models off the added floors.
// Floor blocks in the selection are ignored.
void SceneManager::MoveToFloor(int n) {
    if (!floorControl_ || n < 0 || n > floorControl_->GetFloorCount()) return;
    const QList<ModelObject*> selected = WithoutFloorBlocks(GetSelectedObjects(false));
    if (selected.isEmpty()) return;
    SaveModelStates(selected);
    // Taken before the assignment changes the floor indices. The selected models are enough here,
    // as no others are assigned.
    const FloorSnapshot floorsBefore = FloorSnapshot::Of(*floorControl_, selected);
    floorControl_->AssignModelsToFloor(n, selected);
    auto* command = new MultiCommand;
    for (ModelObject* model : selected) {
        command->AddCommand(new MatrixChangedCommand(model, savedStates_.value(model->GetId())));
    }
    command->AddCommand(new FloorStateCommand(floorControl_, floorsBefore));
    UndoManager::Instance()->AddCommand(command, false);
    UpdateGumball();
    UpdateGumball();
    CheckBoundary();
}

// Takes floor n out together with the visible models assigned to it. States and snapshot are taken
// first, because both the hiding and the removal change what they record.
void SceneManager::RemoveFloor(int n) {
    if (!floorControl_ || n < 1 || n > floorControl_->GetFloorCount()) return;
    SaveModelStates(GetModelObjects(true));
    const FloorSnapshot floorsBefore = FloorSnapshot::Of(*floorControl_, AllModels());
    auto* command = new MultiCommand;
    QList<ModelObject*> hidden = BlocksOf(floorControl_->GetFloors().value(n));
    // The models standing on the floor go with it and come back with it.
    for (ModelObject* object : GetVisibleObjects()) {
        // The blocks of floor n are already in the list, so passing over blocks here keeps them
        // from being entered twice.
        if (object->GetType() == OBJECTTYPE::FLOOR || object->GetFloorIndex() != n) continue;
        object->SetVisible(false);
        supportControl_->HideSupports(object->GetId());
        hidden.append(object);
    }
    // Fetched after the loop, so that the list reflects the hiding just done.
    const QList<ModelObject*> remaining = GetModelObjects(true);
    floorControl_->RemoveFloor(n, remaining);
    command->AddCommand(new MatrixChangedCommand(remaining, savedStates_));
    command->AddCommand(new RemoveCommand(hidden));
    command->AddCommand(new FloorStateCommand(floorControl_, floorsBefore));
    UndoManager::Instance()->AddCommand(command, false);
    UpdateGumball();
    AnnounceFloorCount();
}

int SceneManager::GetFloorHeight(int n) const {
    if (!floorControl_ || n <= 0 || n > floorControl_->GetFloorCount()) return 0;
    const Floor* floor = floorControl_->GetFloors().value(n);
    return floor ? floor->Height() : 0;
}

// The total up to and including floor n, where GetFloorHeight gives the height of that one floor.
int SceneManager::GetFloorsHeight(int n) const {
    if (!floorControl_ || n == 0) return 0;
    return floorControl_->GetTotalHeight(n);
}

void SceneManager::AssignFloors(const QList<ModelObject*>& models) {
    if (!floorControl_) return;
    for (ModelObject* model : WithoutFloorBlocks(models)) {
        model->SetFloorIndex(floorControl_->FindFloorIndex(model));
    }
}

// Keeps a model's floor index in line with its height after its matrix changes. The search runs
// from the top floor down and takes the first whose total height is not above the model's
// underside. With totals of 0, 50 and 90, a bottom at 60 fails 90 and passes 50, giving floor 1;
// exactly 50 also gives 1. A model below them all, or with an empty box, keeps its old index.
void SceneManager::OnMatrixUpdate(QString id) {
    if (!floorControl_) return;
    ModelData* data = ObjectIdList::Find(ModelDataRegistry(), id);
    ModelObject* model = data ? data->GetModel() : nullptr;
    if (!model || model->GetType() == OBJECTTYPE::FLOOR) return;
    const BoundingBox box = model->GetModelBoundingBox();
    if (box.IsEmpty()) return;
    const float z = box.GetMin().z();
    for (int n = floorControl_->GetFloorCount(); n >= 0; --n) {
        if (z >= float(floorControl_->GetTotalHeight(n))) {
            model->SetFloorIndex(n);
            return;
        }
    }
}

void SceneManager::OnFloorVisibleChanged(QString id, OBJECTTYPE, bool visible) {
    if (!floorControl_ || !floorControl_->OnFloorVisibilityChanged(id, visible)) return;
    AnnounceFloorCount();
}

// Sends one signal for each floor of difference between the count last announced and the present
// one. From 1 to 3 it emits signalAddFloor twice, and a repeated call emits nothing, so callers
// need not know whether the count changed.
void SceneManager::AnnounceFloorCount() {
    const int count = floorControl_ ? floorControl_->GetFloorCount() : 0;
    for (; announcedFloors_ < count; ++announcedFloors_) emit signalAddFloor();
    for (; announcedFloors_ > count; --announcedFloors_) emit signalDeleteFloor();
}

// Drops the held command without showing anything again, so callers run undo() on it first. Disown
// comes before the reset because destroying the command must not take the hidden objects with it.
void SceneManager::ReleaseSupportHide() {
    if (supportHide_) supportHide_->Disown();
    supportHide_.reset();
    supportHidden_.clear();
}

void SceneManager::ChangeSupportMode(int mode) {
    SimpleObject* plateBox = plateShapes_->GetPlateBox();
    if (mode == NOTSUPPORT) {
        if (!GetSelectedObjects(true).isEmpty()) gumball_->SetVisible(true);
        if (plateBox) plateBox->SetPosition(QVector3D(0.0f, 0.0f, 0.0f));
        // Must come before the release, which discards the record of what was hidden.
        if (supportHide_) supportHide_->undo();
        ReleaseSupportHide();
    } else {
        HideOtherFloors();
    }
    supportControl_->Mode(SupportMode(mode), true);
    AfterEdit();
}

// Leaves the floor of the first selected object in view, or floor 0 when nothing is selected.
// While a hide is held, as when switching from one support mode to another, the hidden set stays
// as it is.
void SceneManager::HideOtherFloors() {
    if (!supportHide_) {
        SimpleObject* plateBox = plateShapes_->GetPlateBox();
        const QList<ModelObject*> selected = GetSelectedObjects(false);
        const int floor = selected.isEmpty() ? 0 : selected.first()->GetFloorIndex();
        const int top = floorControl_ ? floorControl_->GetTotalHeight(floor) : 0;
        if (plateBox) plateBox->SetPosition(QVector3D(0.0f, 0.0f, float(top)));
        // Taking just the visible objects means that undoing the hide does not show what was
        // hidden before. Blocks of other floors are included.
        for (ModelObject* object : GetVisibleObjects()) {
            if (object->GetFloorIndex() != floor) supportHidden_.append(object);
        }
        // Held, never pushed; leaving undoes it, so it never deletes anything.
        supportHide_ = std::make_unique<RemoveCommand>(supportHidden_);
        supportHide_->redo();
    }
    // After the hiding, whose visibility handling shows the gumball again.
    gumball_->SetVisible(false);
}

bool SceneManager::GenerateSupports(int mode) {
    const QList<ModelObject*> selected = GetSelectedObjects(true);
    if (selected.isEmpty()) return false;
    if (!supportControl_->Generate(SupportMode(mode), selected.first()->GetId())) return false;
    // Remembered for OnSupportGenerateFinished, which needs it to recognise an AUTO run. A refused
    // start leaves the old value alone.
    generateMode_ = mode;
    return true;
}

void SceneManager::OnSupportGenerateFinished(const QString& modelId, bool generated) {
    // Copied and cleared before the messages and the signal below, since code run from them may
    // start another generation, whose mode a later reset would wipe out.
    const int mode = generateMode_;
    generateMode_ = 0;
    AfterEdit();
    if (generated && mode == AUTO) {
        const SupportAuto* automatic = SupportAuto::Instance();
        TellUnsupportedPoints(automatic->UnsupportedPoints(), automatic->FoundPoints());
        TellSupportsPastPlate(modelId);
    }
    emit signalGenerateFinished(modelId, generated);
    if (legacyLoad_) ContinueLoadingSupports();
}

void SceneManager::TellUnsupportedPoints(int unsupported, int found) {
    if (unsupported <= 0) return;
    Translation* t = Translation::Instance();
    const QLocale locale;
    UserAsker::Question question;
    question.title = t->GetText("L_SUPPORT");
    question.message = t->GetText("M_SUPPORT_POINTS_UNSUPPORTED")
                           .arg(locale.toString(unsupported), locale.toString(found));
    question.buttons = UserAsker::YES;
    question.icon = UserAsker::WARNING;
    question.yesText = t->GetText("B_OK");
    UserAsker::AskThrough(asker_, question);
}

// Speaks up only if the supports, not the model itself, reach past the build volume, and asks at
// most once per call.
void SceneManager::TellSupportsPastPlate(const QString& modelId) {
    const SceneSetting* setting = SceneSetting::Instance();
    const QVector3D volume(float(setting->PlatformWidth()), float(setting->PlatformDepth()),
                           heightLimit_);
    for (const ModelPastPlate& past : ModelsPastPlate()) {
        if (past.id != modelId) continue;
        const ModelObject* model = FindModelObjectById(modelId);
        // A model that reaches over by itself was flagged before the run.
        if (!model || ReachPastVolume(model->GetModelBoundingBox(), volume) > kBoundaryTolerance)
            return;
        Translation* t = Translation::Instance();
        UserAsker::Question question;
        question.title = t->GetText("L_SUPPORT");
        // Both values are filled in by one arg call, so a model name containing "%2" is not taken
        // for a placeholder.
        question.message = t->GetText("M_SUPPORTS_PAST_PLATE")
                               .arg(past.name, QLocale().toString(past.reachMm, 'f', 2));
        question.buttons = UserAsker::YES;
        question.icon = UserAsker::WARNING;
        question.yesText = t->GetText("B_OK");
        UserAsker::AskThrough(asker_, question);
        return;
    }
}

// generateMode_ stays set here; OnSupportGenerateFinished clears it.
void SceneManager::CancelSupportGenerate(int mode) {
    supportControl_->Cancel(SupportMode(mode));
}

void SceneManager::ClearSupports(int kind) {
    for (ModelObject* model : GetSelectedObjects(true)) {
        supportControl_->ClearSupports(SupportMode(kind), model->GetId());
    }
    AfterEdit();
}

// Applies to the first selected object alone, even when several are selected.
void SceneManager::ChangeContactArea(int value) {
    const QList<QString> ids = GetSelectedIds();
    if (ids.isEmpty()) return;
    supportControl_->ChangeContactArea(ids.first(), value);
}

void SceneManager::SetSupportExportDone() {
    supportControl_->SetExportDone(true);
}
