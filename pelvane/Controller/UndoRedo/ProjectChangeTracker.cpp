#include "Controller/UndoRedo/ProjectChangeTracker.h"

#include "Controller/UndoRedo/UndoManager.h"

ProjectChangeTracker* ProjectChangeTracker::Instance() {
    static ProjectChangeTracker* instance = new ProjectChangeTracker;
    return instance;
}

bool ProjectChangeTracker::IsChanged() const {
    return UndoManager::Instance()->MainStack()->index() != savedIndex_;
}

void ProjectChangeTracker::Reset() {
    savedIndex_ = UndoManager::Instance()->MainStack()->index();
}
