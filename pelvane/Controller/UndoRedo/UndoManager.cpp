/*
 * Routes each request to one of two QUndoStacks, picked by the supportStack flag, and logs both
 * counts after a push, clear, undo or redo. Unsaved edits are read from the stacks' own clean
 * states.
 */
#include "Controller/UndoRedo/UndoManager.h"

#include <QDebug>

UndoManager* UndoManager::Instance() {
    static UndoManager* instance = new UndoManager;
    return instance;
}

UndoManager::UndoManager() {
    // QUndoStack accepts a limit only while it is empty, so both are set here, before the first
    // push.
    main_.setUndoLimit(kMainLimit);
    support_.setUndoLimit(kSupportLimit);
}

void UndoManager::LogCounts(const QString& prefix) const {
    qInfo().noquote() << QStringLiteral("%1, Main Stack Count:%2, Support Stack Count:%3")
                             .arg(prefix)
                             .arg(main_.count())
                             .arg(support_.count());
}

void UndoManager::AddCommand(QUndoCommand* command, bool supportStack) {
    if (!command) return;
    // Copied before the push, since QUndoStack may delete the command there, for example after
    // merging it into the one before.
    const QString text = command->text();
    Stack(supportStack).push(command);
    if (!supportStack && text == QLatin1String(kGenerateText)) support_.clear();
    LogCounts(text);
}

void UndoManager::Clear(bool supportStack) {
    Stack(supportStack).clear();
    LogCounts(QStringLiteral("isSymbolEdit:%1").arg(int(supportStack)));
}

void UndoManager::Undo(bool supportStack) {
    QUndoStack& stack = Stack(supportStack);
    if (stack.canUndo()) stack.undo();
    LogCounts(QStringLiteral("SymboEdit:%1").arg(int(supportStack)));
}

void UndoManager::Redo(bool supportStack) {
    QUndoStack& stack = Stack(supportStack);
    if (stack.canRedo()) stack.redo();
    LogCounts(QStringLiteral("SymboEdit:%1").arg(int(supportStack)));
}

bool UndoManager::CanUndo(bool supportStack) const {
    return supportStack ? support_.canUndo() : main_.canUndo();
}

bool UndoManager::CanRedo(bool supportStack) const {
    return supportStack ? support_.canRedo() : main_.canRedo();
}

void UndoManager::MarkSaved() {
    main_.setClean();
    support_.setClean();
}

bool UndoManager::HasUnsavedEdits() const {
    return !main_.isClean() || !support_.isClean();
}
