#pragma once
// The branch-id list of a tree trunk before and after a support edit, so
// that undoing the edit gives the trunk its old branches back. GUI thread
// only.
#include <QList>
#include <QPointer>
#include <QString>
#include <QUndoCommand>

class SupportObject;

class BranchListCommand : public QUndoCommand {
  public:
    /// Redo sets trunk's list to after, undo back to before. A trunk that
    /// is gone is left alone.
    BranchListCommand(SupportObject* trunk, const QList<QString>& before,
                      const QList<QString>& after);
    void undo() override;
    void redo() override;

  private:
    QPointer<SupportObject> trunk_;
    QList<QString> before_;
    QList<QString> after_;
};
