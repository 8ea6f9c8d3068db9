#pragma once
// The two undo stacks of the scene: the main stack (scene edits and
// committed support generations, 100 steps) and the support stack (single
// support edits, 10000 steps). Pushing "Generate" onto the main stack
// empties the support stack. Main thread only.
//
// Both stacks keep the state of the last save as their clean state: the
// project is unchanged while both are clean.
#include <QUndoStack>

class UndoManager {
  public:
    static constexpr int kMainLimit = 100;
    static constexpr int kSupportLimit = 10000;
    static constexpr const char* kGenerateText = "Generate";

    static UndoManager* Instance();

    QUndoStack* MainStack() { return &main_; }
    QUndoStack* SupportStack() { return &support_; }

    /// Pushes command onto the support stack (supportStack true) or the main
    /// stack, which takes ownership and runs its redo.
    void AddCommand(QUndoCommand* command, bool supportStack);
    void Clear(bool supportStack);
    void Undo(bool supportStack);
    void Redo(bool supportStack);
    bool CanUndo(bool supportStack) const;
    bool CanRedo(bool supportStack) const;
    int MainStackIndex() const { return main_.index(); }
    int SupportStackIndex() const { return support_.index(); }

    /// Marks the current states of both stacks as the saved ones.
    void MarkSaved();
    /// True when an edit on either stack lies between now and the last
    /// MarkSaved (a cleared stack counts as saved).
    bool HasUnsavedEdits() const;

  private:
    UndoManager();
    QUndoStack& Stack(bool supportStack) { return supportStack ? support_ : main_; }
    void LogCounts(const QString& prefix) const;

    QUndoStack main_;
    QUndoStack support_;
};
