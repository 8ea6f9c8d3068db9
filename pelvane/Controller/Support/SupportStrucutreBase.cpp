/*
 * Turns pointer moves and presses into edits of one model's supports. MouseMove tracks one
 * provisional object in editingId, clearing it before making the next, and MousePress acts on the
 * state it finds: an EDITING object is committed, a HOVERED one is removed. Both store modelId
 * first, since the lookups, ClearEditingObject and RemoveObject find their registry through it.
 * Commit and RemoveObject push undo commands, while clearing a provisional object pushes none.
 */
#include "Controller/Support/SupportStrucutreBase.h"

#include <QVector>

#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/UndoRedo/SupportCommands.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/ModelData.h"

namespace {
constexpr int kTrunkKind = 12;
constexpr int kBranchKind = 14;
// Below this z a surface normal faces down: only there does a support go.
constexpr float kDownwardNormalZ = -0.001f;

// The first visible object of id in objects.
template <typename T>
T* FirstVisible(const QList<T*>& objects, const QString& id) {
    // Hidden objects are dropped before ids are compared, so a hidden object cannot mask a visible
    // one of the same id: with a hidden "a" followed by a visible "a", the second is returned.
    QVector<T*> visible;
    visible.reserve(16);
    for (T* object : objects) {
        if (object->IsVisible()) visible.append(object);
    }
    for (T* object : visible) {
        if (object->GetId() == id) return object;
    }
    return nullptr;
}

// Commit and RemoveObject both push through here, so an addition and its later removal reach the
// undo manager with the same flag.
void PushSupportEdit(QUndoCommand* command) {
    UndoManager::Instance()->AddCommand(command, true);
}
}  // namespace

// The list is built on first use and returned by reference, so the code that fills it and
// RemoveObject share one list. It holds plain pointers, which RemoveObject compares by address.
QList<SupportObject*>& PreEditSupportList() {
    static QList<SupportObject*> list;
    return list;
}

SupportStrucutreBase::SupportStrucutreBase(QObject* parent) : QObject(parent) {}

SupportMode SupportStrucutreBase::GetSupportMode() const {
    return NOTSUPPORT;
}

// Looked up afresh on each call, so a changed modelId takes effect at once and no registry pointer
// is kept between events.
SupportData* SupportStrucutreBase::Data() const {
    return ObjectIdList::Find(SupportDataRegistry(), modelId);
}

// The model comes from the support registry if that has one, otherwise from the model data
// registry. With neither, nothing is recomputed.
void SupportStrucutreBase::UpdateModelBox() const {
    const SupportData* data = Data();
    ModelObject* model = data ? data->GetModel() : nullptr;
    if (!model) {
        if (const ModelData* entry = ObjectIdList::Find(ModelDataRegistry(), modelId))
            model = entry->GetModel();
    }
    if (model) model->UpdateTotalBoundingBox();
}

SupportObject* SupportStrucutreBase::FindVisibleSupport(SupportMode mode, const QString& id) const {
    const SupportData* data = Data();
    return data ? FirstVisible(data->GetSupportObjects(mode), id) : nullptr;
}

SymbolObject* SupportStrucutreBase::FindVisibleSymbol(SupportMode mode, const QString& id) const {
    const SupportData* data = Data();
    return data ? FirstVisible(data->GetSymbolObjects(mode), id) : nullptr;
}

void SupportStrucutreBase::MouseMove(const QString& modelId, const QVector3D& point,
                                     const QVector3D& normal, const QString& hitId) {
    // Must come first: every lookup below goes through Data(), which reads the member and not the
    // parameter.
    this->modelId = modelId;
    const SupportMode mode = GetSupportMode();
    ModelObject* hit = nullptr;
    // User supports are edited as symbols, the other kinds as support objects, so the hit id is
    // searched in a different list for each.
    if (mode == USER) {
        hit = FindVisibleSymbol(USER, hitId);
    } else {
        hit = FindVisibleSupport(mode, hitId);
    }
    // A plain object under the pointer takes over: the provisional object goes, the old highlight
    // is cleared, and only then is this one marked. Marking it before ClearHover would lose the
    // new highlight at once.
    if (hit && hit->GetState() == ModelObject::NORMAL) {
        ClearEditingObject();
        ClearHover();
        hit->SetHovered(true);
        return;
    }
    // An object that is already highlighted, or in another state such as SELECTED, is left as it
    // is, and no provisional object is made on top of it.
    if (hit && hit->GetState() != ModelObject::EDITING) return;
    // Over the model (or the provisional object itself): the provisional
    // object is made again where the pointer is now.
    ClearEditingObject();
    ClearHover();
    // A normal with z = -1 gets an object; a vertical wall with z = 0 or a slope with z = -0.0005
    // does not. AddAtPoint may answer an empty id, which then stands for no provisional object.
    if (normal.z() < kDownwardNormalZ)
        editingId = AddAtPoint(point, normal, mode == USER ? 0.0 : 0.5, true);
}

void SupportStrucutreBase::MousePress(const QString& modelId, const QVector3D&, const QVector3D&,
                                      const QString& hitId) {
    this->modelId = modelId;
    const SupportMode mode = GetSupportMode();
    if (mode == USER) {
        SymbolObject* symbol = FindVisibleSymbol(USER, hitId);
        if (!symbol) return;
        // The state decides what the press means. The provisional symbol becomes permanent, a
        // highlighted one is removed, and a press in any other state changes nothing.
        if (symbol->GetState() == ModelObject::EDITING) {
            Commit(symbol, hitId, USER, true);
        } else if (symbol->GetState() == ModelObject::HOVERED) {
            RemoveObject(hitId);
        }
        return;
    }
    SupportObject* support = FindVisibleSupport(mode, hitId);
    if (!support) return;
    const int kind = support->GetSupportInfo().kind;
    const int state = support->GetState();
    // Not null from here on: FindVisibleSupport found the support through the same registry.
    SupportData* data = Data();
    switch (mode) {
        case CONE:
            if (state == ModelObject::EDITING) {
                Commit(support, hitId, CONE, true);
            } else if (state == ModelObject::HOVERED) {
                RemoveObject(hitId);
            }
            break;
        case TREE:
            // In trunk mode a press on a branch does nothing; branches go only along with their
            // trunk.
            if (kind != kTrunkKind) break;
            if (state == ModelObject::EDITING) {
                Commit(support, hitId, TREE, true);
            } else if (state == ModelObject::HOVERED) {
                // Copied before the trunk is removed, so the loop does not depend on an object the
                // removal has already acted on. Each found branch gets its own command: a trunk
                // with three registered branches pushes four.
                const QList<QString> branches = support->branchIds;
                RemoveObject(hitId);
                for (const QString& branchId : branches) {
                    SupportObject* branch = nullptr;
                    if (data->FindSupportObject(branchId, branch)) RemoveObject(branchId);
                }
                emit signalModelStatusIsNormal();
            }
            break;
        case TREEBRANCH:
            // A trunk is only selected here, whatever its state; committing and removing apply to
            // branches.
            if (kind == kTrunkKind) {
                SelectTrunk(modelId, hitId);
            } else if (kind == kBranchKind && state == ModelObject::EDITING) {
                Commit(support, hitId, TREEBRANCH, false);
                // The new branch is recorded on the first selected trunk, and the search stops
                // there so that one commit adds one entry. With no trunk selected, the branch is
                // committed without an entry.
                for (SupportObject* trunk : data->GetSupportObjects(TREE)) {
                    if (trunk->GetSupportInfo().kind == kTrunkKind &&
                        trunk->GetState() == ModelObject::SELECTED) {
                        trunk->branchIds.append(hitId);
                        break;
                    }
                }
            } else if (kind == kBranchKind && state == ModelObject::HOVERED) {
                RemoveObject(hitId);
                // Every trunk is searched, selected or not, because the selection may have changed
                // since the branch was recorded. removeOne does nothing on a trunk that does not
                // list the id.
                for (SupportObject* trunk : data->GetSupportObjects(TREE)) {
                    if (trunk->GetSupportInfo().kind == kTrunkKind)
                        trunk->branchIds.removeOne(hitId);
                }
            }
            break;
        default:
            break;
    }
}

void SupportStrucutreBase::Commit(ModelObject* object, const QString& id, SupportMode commandMode,
                                  bool announce) {
    // Editing ends before the signal and the command, because ClearEditingObject deletes only
    // objects still in the EDITING state. An object committed here survives the next pointer move
    // even though editingId still names it.
    object->SetEditing(false);
    if (announce) emit signalModelStatusIsNormal();
    PushSupportEdit(new AddSupportCommand(modelId, id, commandMode));
}

void SupportStrucutreBase::ClearEditingObject() {
    if (editingId.isEmpty()) return;
    if (SupportData* data = Data()) {
        SymbolObject* symbol = nullptr;
        SupportObject* support = nullptr;
        ModelObject* provisional = nullptr;
        // The id alone is not enough: editingId can still name an object that has since been
        // committed. The state check keeps that one from being deleted.
        if (data->FindSymbolObject(editingId, symbol) &&
            symbol->GetState() == ModelObject::EDITING) {
            provisional = symbol;
        } else if (data->FindSupportObject(editingId, support) &&
                   support->GetState() == ModelObject::EDITING) {
            provisional = support;
        }
        if (provisional) {
            provisional->Delete();
            editingId.clear();
        }
    }
    UpdateModelBox();
}

void SupportStrucutreBase::ClearHover() {
    const SupportData* data = Data();
    if (!data) return;
    const SupportMode mode = GetSupportMode();
    for (SymbolObject* symbol : data->GetSymbolObjects(mode)) {
        // The state is checked first, so selected and provisional objects are not touched.
        if (symbol->GetState() == ModelObject::HOVERED) symbol->SetHovered(false);
    }
    for (SupportObject* support : data->GetSupportObjects(mode)) {
        if (support->GetState() == ModelObject::HOVERED) support->SetHovered(false);
    }
}

void SupportStrucutreBase::RemoveObject(const QString& id) {
    const SupportData* data = Data();
    if (!data) return;
    SymbolObject* symbol = nullptr;
    SupportObject* support = nullptr;
    // Symbols are tried before supports, and an id found in neither list pushes no command.
    if (data->FindSymbolObject(id, symbol)) {
        PushSupportEdit(new RemoveSupportCommand(modelId, symbol));
    } else if (data->FindSupportObject(id, support)) {
        // A support that was there before the editing began is only hidden,
        // so that leaving the mode without keeping the changes shows it again.
        if (PreEditSupportList().contains(support)) {
            PushSupportEdit(new HideSupportCommand(support));
        } else {
            PushSupportEdit(new RemoveSupportCommand(modelId, support));
        }
    }
}
