#pragma once
// A group of support edits that also rewrites the branch-id lists of tree
// trunks: redo runs the children and gives each trunk its new list, undo
// runs them back and gives each trunk its old list, so that undoing a
// contact change or a "Generate" step links the trunks to the branches that
// are shown again. GUI thread only.
#include <QList>
#include <QPointer>
#include <QString>

#include "Controller/UndoRedo/SceneCommands.h"

class SupportObject;

class BranchListCommand : public MultiCommand {
  public:
    BranchListCommand() = default;
    /// trunk's list is before while undone, after while in effect. A trunk
    /// that is gone is left alone.
    void AddBranchList(SupportObject* trunk, const QList<QString>& before,
                       const QList<QString>& after);
    int BranchListCount() const { return lists_.size(); }
    void undo() override;
    void redo() override;

  private:
    struct TrunkLists {
        QPointer<SupportObject> trunk;
        QList<QString> before;
        QList<QString> after;
    };
    QList<TrunkLists> lists_;
};
