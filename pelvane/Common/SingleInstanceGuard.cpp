#include "Common/SingleInstanceGuard.h"

#include <QDebug>
#include <QDir>

#include "Common/PathHelper.h"
#include "platform/Paths.h"

QString SingleInstanceGuard::KeyOf(int edition) {
    return edition == 1 ? QStringLiteral("Ravik_OVIX") : QStringLiteral("Pelvane_Zerin");
}

QString SingleInstanceGuard::LockFilePath(const QString& key) {
    const QString folder = QString::fromStdString(jov::platform::UserTempFolder().string());
    return PathCombine(folder, key + QStringLiteral(".lock"));
}

SingleInstanceGuard::SingleInstanceGuard(const QString& key)
    : lock_(std::make_unique<QLockFile>(LockFilePath(key))) {
    // A runtime folder that another user planted is not used; say which one is.
    const std::string note = jov::platform::UserTempFolderNote();
    if (!note.empty()) qWarning().noquote() << QString::fromStdString(note);
    // A held lock never ages into a stale one; only a dead owner frees it.
    lock_->setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() = default;

SingleInstanceGuard::Result SingleInstanceGuard::Acquire() {
    if (lock_->tryLock(0)) {
        return Result::Acquired;
    }
    return lock_->error() == QLockFile::LockFailedError ? Result::OtherInstanceRuns
                                                        : Result::Failed;
}
