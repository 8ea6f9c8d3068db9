#include "Controller/UndoRedo/SupportBranchCommand.h"

#include "Controller/Model/SupportObject.h"

BranchListCommand::BranchListCommand(SupportObject* trunk, const QList<QString>& before,
                                     const QList<QString>& after)
    : trunk_(trunk), before_(before), after_(after) {
    setText(QStringLiteral("BranchList"));
}

void BranchListCommand::redo() {
    if (trunk_) trunk_->branchIds = after_;
}

void BranchListCommand::undo() {
    if (trunk_) trunk_->branchIds = before_;
}
