#include "Common/SingleInstanceGuard.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Common/PathHelper.h"
#include "platform/Paths.h"

namespace {

/// Removes a lock file that names no owner when no process holds it. The
/// holder keeps an flock on its lock file for as long as it lives; a file
/// without an owner in it is one whose maker was killed before it wrote
/// one, and would otherwise never count as stale.
bool RemoveOwnerlessLock(QLockFile& lock, const QString& fileName) {
    qint64 pid = 0;
    QString host, application;
    if (lock.getLockInfo(&pid, &host, &application)) return false;
    const QByteArray path = QFile::encodeName(fileName);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held {
    }, named{};
    // Removed under the flock, and only while the name is still that file.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev && !lock.getLockInfo(&pid, &host, &application)) {
        removed = ::unlink(path.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

// QLockFile tells no reason: a small file like its own is made in the
// folder, and what that meets is the reason; empty when it could be made.
QString WhyNotWritable(const QString& folder) {
    const QByteArray pattern = QFile::encodeName(folder + QStringLiteral("/.lock-probe-XXXXXX"));
    QByteArray name = pattern;
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return QString::fromLocal8Bit(std::strerror(errno));
    const char text[] = "0000000\npelvane\nlocalhost\n";
    int error = 0;
    if (::write(fd, text, sizeof text - 1) != ssize_t(sizeof text - 1) || ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    ::unlink(name.constData());
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

}  // namespace

QString SingleInstanceGuard::KeyOf(int edition) {
    return edition == 1 ? QStringLiteral("Ravik_OVIX") : QStringLiteral("Pelvane_Zerin");
}

QString SingleInstanceGuard::LockFilePath(const QString& key) {
    const QString folder = QString::fromStdString(jov::platform::UserTempFolder().string());
    return PathCombine(folder, key + QStringLiteral(".lock"));
}

SingleInstanceGuard::SingleInstanceGuard(const QString& key)
    : path_(LockFilePath(key)), lock_(std::make_unique<QLockFile>(path_)) {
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
    if (lock_->error() == QLockFile::LockFailedError && RemoveOwnerlessLock(*lock_, path_)) {
        qInfo().noquote() << "Removed a lock file without an owner:" << path_;
        if (lock_->tryLock(0)) return Result::Acquired;
    }
    if (lock_->error() == QLockFile::LockFailedError) return Result::OtherInstanceRuns;
    reason_ = WhyNotWritable(QFileInfo(path_).absolutePath());
    if (reason_.isEmpty())
        reason_ = QString::fromLocal8Bit(
            std::strerror(lock_->error() == QLockFile::PermissionError ? EACCES : EIO));
    qCritical().noquote() << "Cannot make the lock file" << path_ << ":" << reason_;
    return Result::Failed;
}
