#pragma once
// Whether the project changed since the last new, open, import or save:
// the main undo stack's index against the one remembered then.
class ProjectChangeTracker {
  public:
    static ProjectChangeTracker* Instance();

    bool IsChanged() const;
    /// Remembers the main stack's current index as the unchanged state.
    void Reset();

  private:
    ProjectChangeTracker() = default;
    int savedIndex_ = 0;
};
