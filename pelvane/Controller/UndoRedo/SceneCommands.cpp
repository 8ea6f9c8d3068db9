/*
 * Records, hides, shows and moves scene objects for undo and redo. ModelMatrixState::Of captures a
 * model's transform together with those of its supports and symbols, and RestoreTo writes them
 * back; MatrixChangedCommand keeps one such state per model for each side. The generation, import
 * and removal commands switch visibility instead. Each of these remembers in a flag which side is
 * in effect, because its destructor uses that flag to decide which objects to delete.
 */
#include "Controller/UndoRedo/SceneCommands.h"

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/ModelData.h"

namespace {
// The recorded groups, in recording and restoring order: USER, TREE, CONE.
constexpr int kRecordOrder[3] = {USER, TREE, CONE};
// Visibility changes run over USER, CONE, TREE.
constexpr int kVisibilityOrder[3] = {USER, CONE, TREE};

using ObjectStates = QMap<QString, ObjectMatrixState>;

// The result can be null; the callers then skip the supports and deal with the model alone.
SupportData* FindSupports(const QString& modelId) {
    return ObjectIdList::Find(SupportDataRegistry(), modelId);
}

// Any group other than USER and TREE lands in the cone map, so callers must pass just the values
// of kRecordOrder.
ObjectStates* SupportMap(ModelMatrixState& state, int group) {
    return group == USER   ? &state.userSupports
           : group == TREE ? &state.treeSupports
                           : &state.coneSupports;
}

ObjectStates* SymbolMap(ModelMatrixState& state, int group) {
    return group == USER   ? &state.userSymbols
           : group == TREE ? &state.treeSymbols
                           : &state.coneSymbols;
}

// The const_cast lets both overloads share one choice of group; nothing is written through it,
// since the result goes back as a const reference.
const ObjectStates& SupportMap(const ModelMatrixState& state, int group) {
    return *SupportMap(const_cast<ModelMatrixState&>(state), group);
}

const ObjectStates& SymbolMap(const ModelMatrixState& state, int group) {
    return *SymbolMap(const_cast<ModelMatrixState&>(state), group);
}

ObjectMatrixState StateOf(const ModelObject& object, bool flag) {
    ObjectMatrixState state;
    state.rotateScale = object.GetBehavior()->GetRotateScaleMatrix();
    state.position = object.GetBehavior()->GetPosition();
    state.flag = flag;
    return state;
}

// Later edits and generations read a support's record, so it follows the
// restored matrix.
template <typename Object>
void RestoreObject(Object& object, const ObjectMatrixState& state) {
    object.GetBehavior()->SetPosition(state.position);
    object.GetBehavior()->SetRotateScaleMatrix(state.rotateScale);
    // Stays after both setters, because the record has to take over the restored position as well
    // as the matrix.
    object.SyncRecordMatrix();
}

// Shows or hides every support of model's three groups, whatever it was.
void SetAllSupportsVisible(const ModelObject& model, bool visible) {
    SupportData* data = FindSupports(model.GetId());
    if (!data) return;
    for (int group : kVisibilityOrder) {
        for (SupportObject* support : data->GetSupportObjects(group)) support->SetVisible(visible);
    }
}
}  // namespace

// Each object's id is its key in the map of its group. A model without support data gets empty
// maps, yet recorded still becomes true, which sets a real recording apart from a
// default-constructed state.
ModelMatrixState ModelMatrixState::Of(const ModelObject& model) {
    ModelMatrixState state;
    if (SupportData* data = FindSupports(model.GetId())) {
        for (int group : kRecordOrder) {
            for (const SupportObject* support : data->GetSupportObjects(group)) {
                SupportMap(state, group)
                    ->insert(support->GetId(), StateOf(*support, support->IsVisible()));
            }
        }
        for (int group : kRecordOrder) {
            for (const SymbolObject* symbol : data->GetSymbolObjects(group)) {
                SymbolMap(state, group)
                    ->insert(symbol->GetId(), StateOf(*symbol, symbol->IsHidden()));
            }
        }
    }
    state.rotateScale = model.GetBehavior()->GetRotateScaleMatrix();
    state.position = model.GetBehavior()->GetPosition();
    state.rotation = model.GetBehavior()->GetRotationMatrix();
    state.recorded = true;
    return state;
}

// Walks the objects that exist now and looks each one up, so an entry whose object has gone is
// never followed. If A and B were recorded, B has gone and C is new, then A is restored, C is
// passed over and B's entry is ignored.
void ModelMatrixState::RestoreTo(ModelObject& model) const {
    if (SupportData* data = FindSupports(model.GetId())) {
        for (int group : kRecordOrder) {
            const ObjectStates& states = SupportMap(*this, group);
            for (SupportObject* support : data->GetSupportObjects(group)) {
                const auto it = states.constFind(support->GetId());
                if (it == states.constEnd()) continue;
                RestoreObject(*support, *it);
                support->SetVisible(it->flag);
            }
        }
        for (int group : kRecordOrder) {
            const ObjectStates& states = SymbolMap(*this, group);
            for (SymbolObject* symbol : data->GetSymbolObjects(group)) {
                const auto it = states.constFind(symbol->GetId());
                if (it == states.constEnd()) continue;
                RestoreObject(*symbol, *it);
                symbol->SetHidden(it->flag);
            }
        }
    }
    Behavior* behavior = model.GetBehavior();
    behavior->SetPosition(position);
    behavior->SetRotateScaleMatrix(rotateScale);
    behavior->SetRotationMatrix(rotation);
    // Comes last, when supports, symbols and model all have their restored transforms, so that the
    // box is not worked out from a mix of old and new ones.
    model.UpdateTotalBoundingBox();
}

namespace {
// A QPointer turns null when its object is destroyed, so a command may outlive the objects as long
// as it tests each pointer before use.
template <typename T>
QList<QPointer<T>> Guarded(const QList<T*>& objects) {
    QList<QPointer<T>> out;
    out.reserve(objects.size());
    for (T* object : objects) out.append(object);
    return out;
}

void SetSupportsVisible(const QList<QPointer<SupportObject>>& supports, bool visible) {
    for (SupportObject* support : supports) {
        if (support) support->SetVisible(visible);
    }
}
}  // namespace

GenerateCommand::GenerateCommand(const QString& modelId,
                                 const QList<SupportObject*>& supportsBefore,
                                 const QList<SymbolObject*>& symbolsBefore,
                                 const QList<SupportObject*>& supportsAfter,
                                 const QList<SymbolObject*>& symbolsAfter)
    : symbolsBefore_(Guarded(symbolsBefore)),
      symbolsAfter_(Guarded(symbolsAfter)),
      supportsBefore_(Guarded(supportsBefore)),
      supportsAfter_(Guarded(supportsAfter)),
      modelId_(modelId) {
    // Has to equal UndoManager::kGenerateText: AddCommand compares the two to decide whether to
    // empty the support stack.
    setText(QStringLiteral("Generate"));
}

// Deletes the side that is out of effect: the supports made if the step is undone, the replaced
// ones if it is done. Symbols of that side go once no mapping is left on them.
GenerateCommand::~GenerateCommand() {
    const QList<QPointer<SupportObject>> discarded = undone_ ? supportsAfter_ : supportsBefore_;
    // Taken by reference because entries are removed as symbols are deleted, so the pass for the
    // next support does not meet them again.
    QList<QPointer<SymbolObject>>& symbols = undone_ ? symbolsAfter_ : symbolsBefore_;
    for (SupportObject* support : discarded) {
        // A visible support is in use in the scene, and one with the hidden flag was put away by a
        // step such as VisibleCommand::Apply, which can show it again. Neither may be deleted
        // here.
        if (!support || support->IsVisible() || support->IsHidden()) continue;
        // A support in both lists also belongs to the side in effect, so it stays.
        if (!undone_ && supportsAfter_.contains(support)) continue;
        // Read before Delete, because the symbol loop needs the id when the support may no longer
        // be used.
        const QString id = support->GetMappingId();
        support->Delete();
        // The index moves on only when the entry stays, since removeAt pulls the next symbol into
        // slot i. With symbols A, B and C and A deleted at i = 0, the next pass looks at B, again
        // at i = 0.
        for (int i = 0; i < symbols.size();) {
            SymbolObject* symbol = symbols[i];
            if (!symbol) {
                symbols.removeAt(i);
                continue;
            }
            if (symbol->HasMappingId(id)) symbol->RemoveMappingID(id);
            if (symbol->MappingIdCount() == 0) {
                symbol->Delete();
                symbols.removeAt(i);
            } else {
                ++i;
            }
        }
    }
}

void GenerateCommand::SetSymbolGroup(const QList<SymbolObject*>& group) {
    symbolGroup_ = Guarded(group);
}

// Finds the model by id on each call instead of keeping a pointer, so a step whose model has left
// the registry changes no box.
void GenerateCommand::UpdateModelBox() const {
    ModelData* data = ObjectIdList::Find(ModelDataRegistry(), modelId_);
    if (data && data->GetModel()) data->GetModel()->UpdateTotalBoundingBox();
}

// Flags are cleared first and set last, so a symbol in both lists ends up flagged. With placed {A,
// B}, others {B, C} and a group of A to D, the result is A and B flagged, C and D clear.
void GenerateCommand::PlaceSymbols(const QList<QPointer<SymbolObject>>& placed,
                                   const QList<QPointer<SymbolObject>>& others) const {
    for (SymbolObject* symbol : others) {
        if (symbol) symbol->SetHidden(false);
    }
    for (SymbolObject* symbol : symbolGroup_) {
        if (symbol && !placed.contains(symbol)) symbol->SetHidden(false);
    }
    for (SymbolObject* symbol : placed) {
        if (symbol) symbol->SetHidden(true);
    }
}

// Hides the old supports before showing the new ones, so that a support in both lists ends up
// visible; undo mirrors the order for the same reason.
void GenerateCommand::redo() {
    undone_ = false;
    SetSupportsVisible(supportsBefore_, false);
    SetSupportsVisible(supportsAfter_, true);
    PlaceSymbols(symbolsAfter_, symbolsBefore_);
    UpdateModelBox();
}

void GenerateCommand::undo() {
    undone_ = true;
    SetSupportsVisible(supportsAfter_, false);
    SetSupportsVisible(supportsBefore_, true);
    PlaceSymbols(symbolsBefore_, symbolsAfter_);
    UpdateModelBox();
}

MatrixChangedCommand::MatrixChangedCommand(ModelObject* model, const ModelMatrixState& before)
    : models_{model} {
    before_.insert(model->GetId(), before);
    RecordAfter();
}

MatrixChangedCommand::MatrixChangedCommand(const QList<ModelObject*>& models,
                                           const QMap<QString, ModelMatrixState>& before)
    : models_(models), before_(before) {
    RecordAfter();
}

// insert replaces an entry with the same id, so a repeated call overwrites the earlier states.
void MatrixChangedCommand::RecordAfter() {
    for (const ModelObject* model : models_) {
        after_.insert(model->GetId(), ModelMatrixState::Of(*model));
    }
}

// The default state that value() gives for a missing id has empty support and symbol maps, so
// those objects keep their places. The pointers are plain, so the models must outlive the command.
void MatrixChangedCommand::Restore(const QMap<QString, ModelMatrixState>& states) {
    for (ModelObject* model : models_) states.value(model->GetId()).RestoreTo(*model);
}

void MatrixChangedCommand::undo() {
    Restore(before_);
}

void MatrixChangedCommand::redo() {
    Restore(after_);
}

ModelPositionCommand::ModelPositionCommand(ModelObject* model, const QVector3D& before,
                                           const QVector3D& after)
    : model_(model), before_(before), after_(after) {
    setText(QStringLiteral("Move"));
}

void ModelPositionCommand::Apply(const QVector3D& position) const {
    if (!model_) return;
    model_->GetBehavior()->SetPosition(position);
    model_->UpdateTotalBoundingBox();
}

void ModelPositionCommand::undo() {
    Apply(before_);
}

void ModelPositionCommand::redo() {
    Apply(after_);
}

// A command given to AddCommand belongs to the group from then on, so it must not also sit on a
// stack or in a second group.
MultiCommand::~MultiCommand() {
    qDeleteAll(children_);
}

void MultiCommand::AddCommand(QUndoCommand* command) {
    if (command) children_.append(command);
}

// Because undo runs forward too, the last child added has the last word in both directions, as
// FloorStateCommand needs. Children that change the same value, say 1 to 2 and then 2 to 3, would
// undo to 2, so keep them independent.
void MultiCommand::undo() {
    for (QUndoCommand* child : children_) child->undo();
}

void MultiCommand::redo() {
    for (QUndoCommand* child : children_) child->redo();
}

VisibleCommand::VisibleCommand(const QList<ModelObject*>& models) : models_(models) {}

// shown_ starts false, so a command destroyed before its first redo deletes its models as well.
VisibleCommand::~VisibleCommand() {
    if (shown_) return;
    for (ModelObject* model : models_) model->Delete();
}

// Hiding puts the hidden flag on each visible support, and showing brings back just the supports
// with that flag. A support that was already invisible, such as one replaced by a generation, gets
// no flag and stays invisible after undo and redo.
void VisibleCommand::Apply(bool visible) {
    for (ModelObject* model : models_) {
        if (model->IsVisible() != visible) model->SetVisible(visible);
        SupportData* data = FindSupports(model->GetId());
        if (!data) continue;
        for (int group : kVisibilityOrder) {
            for (SupportObject* support : data->GetSupportObjects(group)) {
                if (visible && support->IsHidden()) {
                    support->SetVisible(true);
                    support->SetHidden(false);
                } else if (!visible && support->IsVisible()) {
                    support->SetHidden(true);
                    support->SetVisible(false);
                }
            }
        }
    }
}

void VisibleCommand::undo() {
    Apply(false);
    shown_ = false;
}

void VisibleCommand::redo() {
    Apply(true);
    shown_ = true;
}

RemoveCommand::RemoveCommand(const QList<ModelObject*>& objects, QUndoCommand* parent)
    : QUndoCommand(parent), objects_(objects) {
    setText(QStringLiteral("REMOVE"));
}

RemoveCommand::~RemoveCommand() {
    if (!removed_) return;
    for (ModelObject* object : objects_) {
        // An object that something else has shown again is in use, so it is spared.
        if (!object->IsVisible()) object->Delete();
    }
}

void RemoveCommand::Apply(bool visible) {
    for (ModelObject* object : objects_) {
        object->SetVisible(visible);
        SetAllSupportsVisible(*object, visible);
    }
}

void RemoveCommand::undo() {
    Apply(true);
    removed_ = false;
}

void RemoveCommand::redo() {
    Apply(false);
    removed_ = true;
}

void RemoveCommand::Forget(const QString& id) {
    for (int i = 0; i < objects_.size(); ++i) {
        // After removeAt the next entry sits in slot i, so the index steps back before the loop
        // raises it; a second entry with the same id is found too.
        if (objects_[i]->GetId() == id) objects_.removeAt(i--);
    }
}

void RemoveCommand::Disown() {
    objects_.clear();
    removed_ = false;
}
