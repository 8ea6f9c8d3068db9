#pragma once
// Whether the project changed since the last new, open, import or save: the
// main undo stack's clean state, set then. Every command pushed, undone or
// redone away from that state reads as a change, also once the undo limit
// has dropped the clean command or a new command has replaced it.
class ProjectChangeTracker {
  public:
    static ProjectChangeTracker* Instance();

    bool IsChanged() const;
    /// Marks the main stack's current state as the unchanged one.
    void Reset();

  private:
    ProjectChangeTracker() = default;
};
