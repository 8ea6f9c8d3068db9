#pragma once
// Whether the project changed since the last new, open, import or save: the
// clean states of both undo stacks (scene edits and support edits), set
// then. Every command pushed, undone or redone away from that state reads as
// a change, also once the undo limit has dropped the clean command or a new
// command has replaced it.
class ProjectChangeTracker {
  public:
    static ProjectChangeTracker* Instance();

    bool IsChanged() const;
    /// Marks the current state of both stacks as the unchanged one.
    void Reset();

  private:
    ProjectChangeTracker() = default;
};
