/*
 * Runs the grouped commands through MultiCommand first and writes the trunks' branchIds
 * afterwards, so the recorded lists override whatever the children did to them; a trunk destroyed
 * meanwhile reads as null and is skipped.
 */
#include "Controller/UndoRedo/SupportBranchCommand.h"

#include "Controller/Model/SupportObject.h"

void BranchListCommand::AddBranchList(SupportObject* trunk, const QList<QString>& before,
                                      const QList<QString>& after) {
    if (trunk) lists_.append({trunk, before, after});
}

void BranchListCommand::redo() {
    MultiCommand::redo();
    for (const TrunkLists& lists : lists_) {
        if (lists.trunk) lists.trunk->branchIds = lists.after;
    }
}

void BranchListCommand::undo() {
    MultiCommand::undo();
    for (const TrunkLists& lists : lists_) {
        if (lists.trunk) lists.trunk->branchIds = lists.before;
    }
}
