/*
 * Answers whether the project has unsaved edits by forwarding to the clean states in UndoManager,
 * so the singleton holds no state itself.
 */
#include "Controller/UndoRedo/ProjectChangeTracker.h"

#include <QUndoStack>

#include "Controller/UndoRedo/UndoManager.h"

ProjectChangeTracker* ProjectChangeTracker::Instance() {
    static ProjectChangeTracker* instance = new ProjectChangeTracker;
    return instance;
}

bool ProjectChangeTracker::IsChanged() const {
    return UndoManager::Instance()->HasUnsavedEdits();
}

void ProjectChangeTracker::Reset() {
    UndoManager::Instance()->MarkSaved();
}
