/*
 * Runs the tree mode by sending each pointer event to the trunk or branch structure that subMode_
 * selects, and by re-emitting the signals of both. It also loads stored records, linking branches
 * after all are added, and takes away trunks that have no branches. EnterMode must run before the
 * edits of a visit, because it records the visible supports and the branch lists that
 * RemoveLonelyTrunks and CommitEdits later rely on.
 */
#include "Controller/Support/SupportTree.h"

#include "Controller/Model/SupportObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportModeHelpers.h"
#include "Controller/Support/SupportStructures.h"
#include "Controller/UndoRedo/SupportCommands.h"
#include "Controller/UndoRedo/UndoManager.h"

using namespace supportmode;

namespace {

// These must stay equal to kTrunkKind and kBranchKind in SupportStrucutreBase.cpp, which sorts the
// same objects by the same numbers.
constexpr int kTrunk = 12;
constexpr int kBranch = 14;

/// Strictly inside the build platform rectangle.
bool OnPlatform(const QVector3D& point) {
    const SceneSetting* setting = SceneSetting::Instance();
    const float width = float(setting->PlatformWidth());
    const float depth = float(setting->PlatformDepth());
    // The edges count as outside: on a platform 200 wide, x = 0 and x = 200 both fail, while x =
    // 0.1 and x = 199.9 pass.
    return point.x() > 0.0f && point.y() > 0.0f && point.x() < width && point.y() < depth;
}

}  // namespace

SupportTree* SupportTree::Instance() {
    static SupportTree* instance = new SupportTree();
    return instance;
}

SupportTree::SupportTree()
    : trunk_(new SupportTrunkStructure(this)), branch_(new SupportBranchStructure(this)) {
    // The casts give both entries the same type, which the braced list needs; the signals are then
    // connected through the shared base class.
    for (SupportStrucutreBase* structure : {static_cast<SupportStrucutreBase*>(trunk_),
                                            static_cast<SupportStrucutreBase*>(branch_)}) {
        connect(structure, &SupportStrucutreBase::signalAddObject, this, &SupportTree::OnAddObject);
        connect(structure, &SupportStrucutreBase::signalModelStatusIsNormal, this,
                &SupportTree::OnModelStatusIsNormal);
    }
}

void SupportTree::AddSupports(const QString& modelId, const QList<Support_VXS>& records) {
    modelId_ = modelId;
    for (const Support_VXS& stored : records) {
        // Records of other kinds are skipped without notice, so a mixed list can be passed in.
        if (stored.kind != kTrunk && stored.kind != kBranch) continue;
        Support_VXS record;
        // The structure gets a transposed copy, and the stored record stays unchanged.
        SupportBuilder::CopyRecordTransposed(&record, &stored);
        if (stored.kind == kTrunk) {
            trunk_->AddFromRecord(modelId, record, false);
        } else {
            branch_->AddFromRecord(modelId, record, false);
        }
    }
    // Branches find their trunks only once every record is in.
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    // This goes over the whole TREE group, so supports that were there before this call are passed
    // to LinkBranch again too.
    for (SupportObject* support : data->GetSupportObjects(TREE)) {
        branch_->LinkBranch(modelId, support->GetId(), true);
    }
}

void SupportTree::MouseMove(const QString& modelId, const QVector3D& point, const QVector3D& normal,
                            const QString& hitId) {
    if (subMode_ == TREE) {
        // Off the platform the move is dropped whole: the provisional trunk stays where it last
        // was, and highlights do not change.
        if (OnPlatform(point)) trunk_->MouseMove(modelId, point, normal, hitId);
    } else if (subMode_ == TREEBRANCH) {
        // A provisional trunk may be left from the TREE sub-mode. The branch structure has its own
        // editingId and would not clear it.
        trunk_->ClearEditingObject();
        branch_->MouseMove(modelId, point, normal, hitId);
    }
}

void SupportTree::MousePress(const QString& modelId, const QVector3D& point,
                             const QVector3D& normal, const QString& hitId) {
    if (subMode_ == TREE) {
        // Off the platform a press neither commits nor removes a trunk. Branch presses have no
        // such limit.
        if (OnPlatform(point)) trunk_->MousePress(modelId, point, normal, hitId);
    } else if (subMode_ == TREEBRANCH) {
        branch_->MousePress(modelId, point, normal, hitId);
    }
}

// Both structures are cleared whatever the sub-mode, since each keeps its own provisional object.
void SupportTree::ClearPickedSymbol() {
    trunk_->ClearEditingObject();
    branch_->ClearEditingObject();
}

void SupportTree::EnterMode(const QString& modelId) {
    const SupportData* data = FindSupportData(modelId);
    SupportEntrySnapshot() = VisibleSupports(data, TREE);
    // Cleared before the early return, so lists from an earlier visit do not remain when this
    // model has no support data.
    branchListsAtEntry_.clear();
    if (!data) return;
    for (const SupportObject* support : data->GetSupportObjects(TREE)) {
        // The lists are copied by value, so branches added or removed during the visit do not
        // change them. Hidden trunks are recorded as well.
        if (support->GetSupportInfo().kind == kTrunk)
            branchListsAtEntry_.insert(support->GetId(), support->branchIds);
    }
}

void SupportTree::LinkBranch(const QString& modelId, const QString& objectId, bool link) {
    branch_->LinkBranch(modelId, objectId, link);
}

void SupportTree::KeepTrunkSelected(const QString& modelId, const QString& objectId) {
    trunk_->KeepTrunkSelected(modelId, objectId);
}

void SupportTree::AddBranch(const QString& modelId, const QVector3D& first, const QVector3D& second,
                            double value) {
    // AddBranch takes no model id and works on the structure's current model, so this must be set
    // first.
    branch_->SetModelId(modelId);
    branch_->AddBranch(first, second, value);
}

void SupportTree::RemoveLonelyTrunks(const QString& modelId) {
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    const QList<SupportObject*>& entry = SupportEntrySnapshot();
    QList<ModelObject*> removed;
    bool counted = false;
    for (SupportObject* support : data->GetSupportObjects(TREE)) {
        // A trunk counts as lonely when its own branchIds is empty; hidden trunks are passed over,
        // having been taken away already.
        if (support->GetSupportInfo().kind != kTrunk || !support->branchIds.isEmpty() ||
            !support->IsVisible()) {
            continue;
        }
        counted = true;
        // Trunks from the entry snapshot are hidden, one command each; the others are collected
        // and removed together after the loop, so the removal does not change the list while it is
        // being walked. With three lonely trunks, two of them from the snapshot, this pushes two
        // hide commands and one removal.
        if (entry.contains(support)) {
            UndoManager::Instance()->AddCommand(new HideSupportCommand(support), true);
        } else {
            removed.append(support);
        }
    }
    if (!counted) return;
    UndoManager::Instance()->AddCommand(new RemoveSupportCommand(modelId, removed), true);
    UpdateModelBox(modelId);
}

void SupportTree::DeselectAll(const QString& modelId) {
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    for (SupportObject* support : data->GetSupportObjects(TREE)) support->SetSelected(false);
}

void SupportTree::SelectLastTrunk(const QString& modelId) {
    trunk_->SelectTrunk(modelId, QString());
}

void SupportTree::CommitEdits(const QString& modelId) {
    // Hands over the branch lists that EnterMode recorded, so a visit must have begun with
    // EnterMode for the same model.
    CommitGroupEdits(TREE, modelId, branchListsAtEntry_);
}

void SupportTree::OnAddObject(ModelObject* object) {
    emit signalAddObject(object);
}

void SupportTree::OnModelStatusIsNormal() {
    emit signalModelStatusIsNormal();
}
