/*
 * Ends generation runs and turns changes to a kind group into undo steps. ClearSupports hides what
 * is visible and pushes one group on the symbol-edit stack, while CommitGroupEdits compares a
 * finished visit with its start and puts the net change on the main stack. Both rely on the shared
 * entry snapshot, which tells supports that existed on entry from those made since.
 */
#include "Controller/Support/SupportModeBase.h"

#include <QMetaObject>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportModeHelpers.h"
#include "Controller/UndoRedo/SceneCommands.h"
#include "Controller/UndoRedo/SupportBranchCommand.h"
#include "Controller/UndoRedo/SupportCommands.h"
#include "Controller/UndoRedo/UndoManager.h"

// The mouse and entry hooks do nothing by default, so a mode overrides just those it uses.
void SupportModeBase::MouseMove(const QString&, const QVector3D&, const QVector3D&,
                                const QString&) {}

void SupportModeBase::MousePress(const QString&, const QVector3D&, const QVector3D&,
                                 const QString&) {}

void SupportModeBase::ClearPickedSymbol() {}

void SupportModeBase::EnterMode(const QString&) {}

void SupportModeBase::EndRun(bool generated) {
    // Cleared before the signal, so a slot that answers by starting the next generation is not
    // refused.
    generating_ = false;
    emit signalGenerateFinished(runModelId_, generated);
}

void SupportModeBase::EndRunLater(bool generated) {
    // Until the queued call runs, generating_ stays true and a second start is refused. With this
    // as context object, the call is dropped if the mode is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, generated] { EndRun(generated); }, Qt::QueuedConnection);
}

bool SupportModeBase::ClearSupports(SupportMode kind, const QString& modelId) {
    SupportData* data = supportmode::FindSupportData(modelId);
    if (!data) return false;
    auto* group = new MultiCommand();
    bool result = false;
    QList<ModelObject*> removed;
    for (SymbolObject* symbol : data->GetSymbolObjects(kind)) {
        if (!symbol->IsVisible()) continue;
        removed.append(symbol);
        symbol->SetVisible(false);
        result = true;
    }
    const QList<SupportObject*>& entry = SupportEntrySnapshot();
    for (SupportObject* support : data->GetSupportObjects(kind)) {
        if (!support->IsVisible() || support->IsEditing()) continue;
        // A support from the entry snapshot gets a hide command of its own; one made during the
        // visit joins the symbols in a single removal command.
        if (entry.contains(support)) {
            group->AddCommand(new HideSupportCommand(support));
        } else {
            removed.append(support);
        }
        support->SetVisible(false);
        result = true;
    }
    if (!removed.isEmpty()) group->AddCommand(new RemoveSupportCommand(modelId, removed));
    UndoManager::Instance()->AddCommand(group, true);
    // Follows the flag changes, so the box is worked out from what is still visible.
    supportmode::UpdateModelBox(modelId);
    return result;
}

void SupportModeBase::CommitGroupEdits(SupportMode group, const QString& modelId,
                                       const QHash<QString, QList<QString>>& branchListsBefore) {
    SupportData* data = supportmode::FindSupportData(modelId);
    if (!data) return;
    const QList<SupportObject*> current = supportmode::VisibleSupports(data, group);
    const QList<SupportObject*>& entry = SupportEntrySnapshot();
    bool missing = false;
    for (SupportObject* support : current) {
        if (!entry.contains(support)) {
            missing = true;
            break;
        }
    }
    // Both tests are needed. Entry a, b against current a, c has equal sizes but c is missing;
    // against current a alone nothing is missing but the sizes differ.
    if (current.size() == entry.size() && !missing) {
        UndoManager::Instance()->Clear(true);
        return;
    }
    auto* command = new BranchListCommand();
    command->setText(QString::fromLatin1(UndoManager::kGenerateText));
    // Entry supports pass through StillHeld first, so the step does not refer to supports the data
    // has dropped since.
    command->AddCommand(
        new GenerateCommand(modelId, supportmode::StillHeld(entry, data, group), {}, current, {}));
    // Hiding a branch in the tree modes takes it off its trunk's list; a
    // step undone outside them must give the list back with the branch.
    for (SupportObject* support : data->GetSupportObjects(group)) {
        // Walks the whole group, not just its visible supports. A support without an entry in the
        // earlier lists, or with an unchanged list, adds nothing to the step.
        const auto before = branchListsBefore.constFind(support->GetId());
        if (before != branchListsBefore.constEnd() && before.value() != support->branchIds)
            command->AddBranchList(support, before.value(), support->branchIds);
    }
    UndoManager::Instance()->AddCommand(command, false);
}
