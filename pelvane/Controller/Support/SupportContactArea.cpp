/*
 * Swaps supports for copies with another contact size and records the swaps for undo. BeginEditing
 * takes a baseline, MousePress sets selectedId, ChangeContactArea builds the replacement through
 * RecreateCone or RecreateBranch and has a step hide the old support, and EndEditing compares the
 * visible supports with the baseline. Supports are looked up by id in the model's SupportData on
 * each call, so what is kept between calls is ids and guarded pointers, not plain ones.
 */
#include "Controller/Support/SupportContactArea.h"

#include <memory>

#include "Controller/Model/SupportObject.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportGenerateObject.h"
#include "Controller/UndoRedo/SceneCommands.h"
#include "Controller/UndoRedo/SupportBranchCommand.h"
#include "Controller/UndoRedo/SupportCommands.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/ModelData.h"
#include "JovFile/ThreemfMatrix.h"

namespace {
constexpr int kConeKind = 9;
constexpr int kTrunkKind = 12;
constexpr int kBranchKind = 14;
constexpr float kMeshBaseZScale = 0.6f;

SupportData* FindData(const QString& modelId) {
    return ObjectIdList::Find(SupportDataRegistry(), modelId);
}

void UpdateModelBox(const QString& modelId) {
    const SupportData* data = FindData(modelId);
    ModelObject* model = data ? data->GetModel() : nullptr;
    if (!model) {
        if (const ModelData* entry = ObjectIdList::Find(ModelDataRegistry(), modelId))
            model = entry->GetModel();
    }
    if (model) model->UpdateTotalBoundingBox();
}

// The visible supports of the cone group, then of the tree group.
QList<SupportObject*> VisibleConesAndTrees(const SupportData* data) {
    QList<SupportObject*> visible;
    for (SupportMode mode : {CONE, TREE}) {
        for (SupportObject* support : data->GetSupportObjects(mode)) {
            if (support->IsVisible()) visible.append(support);
        }
    }
    return visible;
}

// Hidden trunks are included, unlike in VisibleConesAndTrees, so that their branch lists are
// recorded and updated as well.
QList<SupportObject*> Trunks(const SupportData* data) {
    QList<SupportObject*> trunks;
    for (SupportObject* support : data->GetSupportObjects(TREE)) {
        if (support->GetSupportInfo().kind == kTrunkKind) trunks.append(support);
    }
    return trunks;
}

// Announces support through editor, gives it the mesh of record for
// editMode, and leaves it committed and selected.
void FinishSupport(SupportContactArea* editor, const QString& modelId, SupportObject* support,
                   const QString& id, int editMode, const Support_VXS& record) {
    emit editor->signalAddObject(support);
    Support_VXS copy = record;
    std::unique_ptr<QVector<float>> mesh(
        SupportBuilder().BuildMesh(editMode, 0, &copy, nullptr, kMeshBaseZScale));
    SupportGenerateObject().AddSupportMesh(modelId, id, mesh.get());
    support->SetEditing(false);
    support->SetSelected(true);
}
}  // namespace

SupportContactArea* SupportContactArea::Instance() {
    static SupportContactArea* instance = new SupportContactArea;
    return instance;
}

QList<ModelObject*> SupportContactArea::GetSnapshot() const {
    QList<ModelObject*> objects;
    for (ModelObject* object : snapshot) {
        if (object) objects.append(object);
    }
    return objects;
}

// Both baselines are cleared before the lookup, so a model without support data starts with empty
// ones instead of those of the previous visit.
void SupportContactArea::BeginEditing(const QString& modelId) {
    snapshot.clear();
    branchListsBefore.clear();
    const SupportData* data = FindData(modelId);
    if (!data) return;
    for (SupportObject* support : VisibleConesAndTrees(data)) snapshot.append(support);
    for (SupportObject* trunk : Trunks(data))
        branchListsBefore.insert(trunk->GetId(), trunk->branchIds);
}

// hitId is stored before it is looked up. With support data present, a click on something that is
// no support therefore deselects the cones and trees and leaves an id that ChangeContactArea does
// not find, so the next change does nothing.
void SupportContactArea::MousePress(const QString& modelId, const QString& hitId) {
    selectedId = hitId;
    const SupportData* data = FindData(modelId);
    if (!data) return;
    for (SupportMode mode : {CONE, TREE}) {
        for (SupportObject* support : data->GetSupportObjects(mode)) {
            if (support->GetState() == ModelObject::SELECTED) support->SetSelected(false);
        }
    }
    SupportObject* hit = nullptr;
    if (!data->FindSupportObject(hitId, hit)) return;
    const int kind = hit->GetSupportInfo().kind;
    if (kind == kConeKind || kind == kBranchKind) {
        hit->SetSelected(true);
    } else if (kind == kTrunkKind) {
        for (const QString& branchId : hit->branchIds) {
            SupportObject* branch = nullptr;
            if (data->FindSupportObject(branchId, branch)) branch->SetSelected(true);
        }
    }
}

// selectedId has to follow a cone or branch that came back: after an undo the id picked last
// belongs to the replacement, which is hidden again, and the next change would start from that. A
// trunk is selected without becoming the target.
void SupportContactArea::VisibilityChanged(const QString& modelId, const QString& objectId,
                                           bool visible) {
    if (!visible) return;
    const SupportData* data = FindData(modelId);
    SupportObject* support = nullptr;
    if (data && data->FindSupportObject(objectId, support)) {
        const int kind = support->GetSupportInfo().kind;
        if (kind == kConeKind || kind == kBranchKind) {
            support->SetSelected(true);
            selectedId = objectId;
        } else if (kind == kTrunkKind) {
            support->SetSelected(true);
        }
    }
    UpdateModelBox(modelId);
}

void SupportContactArea::ChangeContactArea(const QString& modelId, int value) {
    // Dividing by 10.0 rather than 10 keeps the fraction: 8 gives 0.8, where integer division
    // would give 0.
    const double contactSize = value / 10.0;
    if (selectedId.isEmpty()) return;
    SupportData* data = FindData(modelId);
    SupportObject* picked = nullptr;
    if (!data || !data->FindSupportObject(selectedId, picked)) return;
    const Support_VXS record = picked->GetSupportInfo();
    auto* step = new BranchListCommand;
    switch (record.kind) {
        case kConeKind: {
            // The new cone has to exist first, because the command is given its id. selectedId
            // moves to it, so a second change starts from the replacement and not from the hidden
            // cone.
            const QString newId = RecreateCone(modelId, record, contactSize);
            selectedId = newId;
            picked->SetSelected(false);
            step->AddCommand(new AddSupportCommand(modelId, newId, CONTACTAREA));
            step->AddCommand(new HideSupportCommand(picked));
            break;
        }
        case kBranchKind: {
            const QString oldId = picked->GetId();
            const QString newId = RecreateBranch(modelId, record, contactSize);
            selectedId = newId;
            step->AddCommand(new AddSupportCommand(modelId, newId, TREE));
            step->AddCommand(new HideSupportCommand(picked));
            // A trunk that lists the old branch must list the new one instead. With branchIds a,
            // b, c and b replaced, the new list is a, c, new: the position is not kept.
            for (SupportObject* trunk : Trunks(data)) {
                if (!trunk->branchIds.contains(oldId)) continue;
                QList<QString> after = trunk->branchIds;
                after.removeOne(oldId);
                after.append(newId);
                step->AddBranchList(trunk, trunk->branchIds, after);
            }
            break;
        }
        case kTrunkKind: {
            // The list is built anew from the branches that are found. With branchIds a, b, c and
            // b not found, the trunk ends with two new ids and the missing one is dropped.
            QList<QString> newIds;
            for (const QString& branchId : picked->branchIds) {
                SupportObject* branch = nullptr;
                if (!data->FindSupportObject(branchId, branch)) continue;
                const QString newId =
                    RecreateBranch(modelId, branch->GetSupportInfo(), contactSize);
                newIds.append(newId);
                step->AddCommand(new AddSupportCommand(modelId, newId, TREE));
                step->AddCommand(new HideSupportCommand(branch));
            }
            // selectedId stays the trunk's, so a further change again
            // replaces all its branches.
            step->AddBranchList(picked, picked->branchIds, newIds);
            break;
        }
        default:
            // Nothing is pushed for another kind, so the step is still owned here and has to be
            // freed.
            delete step;
            return;
    }
    // Pushing runs the step: the new supports show, the old ones hide and
    // the trunks take their new branch lists; undoing it gives the old
    // lists back along with the old supports.
    UndoManager::Instance()->AddCommand(step, true);
}

void SupportContactArea::EndEditing(const QString& modelId) {
    const SupportData* data = FindData(modelId);
    if (!data) return;
    const QList<SupportObject*> current = VisibleConesAndTrees(data);
    const QList<ModelObject*> before = GetSnapshot();
    // With equal sizes the membership test is enough. Replacing one of three supports gives three
    // again, and the loop finds the new one; undoing the changes restores the same set, and
    // nothing is pushed.
    bool changed = current.size() != snapshot.size();
    for (int i = 0; !changed && i < current.size(); ++i) changed = !before.contains(current[i]);
    if (!changed) return;
    QList<SupportObject*> hidden;
    for (ModelObject* object : before) {
        if (auto* support = qobject_cast<SupportObject*>(object)) hidden.append(support);
    }
    auto* step = new BranchListCommand;
    step->setText(QLatin1String(UndoManager::kGenerateText));
    step->AddCommand(new GenerateCommand(modelId, hidden, {}, current, {}));
    for (SupportObject* trunk : Trunks(data)) {
        const auto old = branchListsBefore.constFind(trunk->GetId());
        if (old != branchListsBefore.constEnd() && old.value() != trunk->branchIds)
            step->AddBranchList(trunk, old.value(), trunk->branchIds);
    }
    // The scene already shows the result, hence false here, while ChangeContactArea passes true to
    // have its step run.
    UndoManager::Instance()->AddCommand(step, false);
}

QString SupportContactArea::RecreateCone(const QString& modelId, const Support_VXS& old,
                                         double contactSize) {
    // The height comes from the old sizes: top radius 0.5, contact size 0.4 and length 20 give 0.5
    // * 0.4 + 20 = 20.2. The old contact size belongs in this sum; the new one enters with the
    // record below, while both radii are carried over.
    const QVector3D at(old.transform[3], old.transform[7],
                       float(old.topRadius * old.contactSize + old.length));
    Support_VXS record;
    SupportBuilder().BuildConeSymbolRecord(&record, 0, contactSize, old.topRadius, old.bottomRadius,
                                           &at, nullptr);
    QString id;
    SupportObject* cone = SupportGenerateObject().CreateSupportObject(modelId, CONE, record, id);
    if (!cone) return QString();
    FinishSupport(this, modelId, cone, id, CONE, record);
    return id;
}

QString SupportContactArea::RecreateBranch(const QString& modelId, const Support_VXS& old,
                                           double contactSize) {
    // Reads the matrix as four rows of four, which puts the translation in the elements 3, 7 and
    // 11, as used for the trunk end below.
    const auto* rows = reinterpret_cast<const float(*)[4]>(old.transform);
    // Both ends are taken from the old record, so the branch keeps its place and the contact size
    // is what changes.
    const QVector3D contact =
        TransformAxisPoint(float(old.length), rows, float(old.contactSize), old.topRadius);
    const QVector3D trunk(old.transform[3], old.transform[7], old.transform[11]);
    Support_VXS record;
    SupportBuilder().BuildTreeSymbolRecord(&record, 0, false, contactSize, old.topRadius,
                                           old.bottomRadius, &contact, &trunk, nullptr);
    QString id;
    SupportObject* branch = SupportGenerateObject().CreateSupportObject(modelId, TREE, record, id);
    if (!branch) return QString();
    FinishSupport(this, modelId, branch, id, TREE, record);
    return id;
}
