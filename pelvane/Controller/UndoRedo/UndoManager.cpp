#include "Controller/UndoRedo/UndoManager.h"

UndoManager* UndoManager::Instance() {
    static UndoManager* instance = new UndoManager;
    return instance;
}

bool UndoManager::CanUndo(bool supportStack) const {
    return supportStack ? support_.canUndo() : main_.canUndo();
}

bool UndoManager::CanRedo(bool supportStack) const {
    return supportStack ? support_.canRedo() : main_.canRedo();
}
