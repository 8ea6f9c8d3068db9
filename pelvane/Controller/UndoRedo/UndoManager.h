#pragma once
// The two undo stacks of the scene: the main stack and the stack of support
// editing. Main thread only.
#include <QUndoStack>

class UndoManager {
  public:
    static UndoManager* Instance();

    QUndoStack* MainStack() { return &main_; }
    QUndoStack* SupportStack() { return &support_; }
    bool CanUndo(bool supportStack) const;
    bool CanRedo(bool supportStack) const;

  private:
    UndoManager() = default;
    QUndoStack main_;
    QUndoStack support_;
};
