#include "JovFile/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "Common/Leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

namespace {

/// The process's file-creation mask, read without changing it.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) != 0) continue;
        try {
            return mode_t(std::stoul(line.substr(6), nullptr, 8) & 0777);
        } catch (const std::exception&) {
            break;
        }
    }
    return 022;
}

bool IsOutOfSpace(int error) {
    return error == ENOSPC || error == EDQUOT;
}

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Writes the file's data to the disk, so that the rename that follows
/// never leaves an empty target after a crash.
bool SyncFile(const QString& path, int* error) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced) *error = errno;
    ::close(fd);
    return synced;
}

}  // namespace

ReplacingFile::ReplacingFile(const QString& targetPath, TemporaryName name)
    : targetPath_(targetPath) {
    // A link is saved through: the file it names gets the data, the link stays.
    QFileInfo target(targetPath);
    if (target.isSymLink()) {
        const QString canonical = target.canonicalFilePath();
        target = QFileInfo(canonical.isEmpty() ? target.symLinkTarget() : canonical);
    }
    renamePath_ = target.absoluteFilePath();
    // A file that may not be written is not replaced either.
    if (target.exists() &&
        ::access(QFile::encodeName(target.absoluteFilePath()).constData(), W_OK) != 0) {
        const int error = errno;
        SetError(SystemReason(error), IsOutOfSpace(error));
        return;
    }
    QDir folder = target.absoluteDir();
    if (!folder.exists()) QDir().mkdir(folder.absolutePath());
    // The temporary name adds 12 bytes (13 hidden); a long target name is
    // cut so that it still fits the 255 bytes a name may have.
    const QString prefix = name == TemporaryName::Hidden ? QStringLiteral(".") : QString();
    QString stem = target.fileName();
    while (!stem.isEmpty() && QFile::encodeName(prefix + stem).size() > 255 - 12) stem.chop(1);
    // What an earlier, killed save of this target left goes first.
    Leftovers::RemoveSaveLeftovers(renamePath_);
    QTemporaryFile temporary(
        folder.absoluteFilePath(prefix + stem + QStringLiteral(".XXXXXX.part")));
    temporary.setAutoRemove(false);
    if (temporary.open()) {
        temporaryPath_ = temporary.fileName();
        // Held while this object lives: the start's clean-up leaves it.
        lockFd_ = ::open(QFile::encodeName(temporaryPath_).constData(), O_RDONLY | O_CLOEXEC);
        if (lockFd_ >= 0) ::flock(lockFd_, LOCK_EX | LOCK_NB);
        temporary.close();
    } else {
        SetErrorOf(temporary);
    }
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::Open() {
    if (!IsValid()) return false;
    file_ = std::make_unique<QFile>(temporaryPath_);
    if (file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) return true;
    SetErrorOf(*file_);
    return false;
}

void ReplacingFile::SetError(const QString& reason, bool outOfSpace) {
    if (!error_.isEmpty()) return;
    error_ = reason;
    outOfSpace_ = outOfSpace;
}

void ReplacingFile::SetErrorOf(const QFileDevice& device) {
    // Qt's file engine reports ENOSPC as the resource error.
    SetError(device.errorString(), device.error() == QFileDevice::ResourceError);
}

bool ReplacingFile::Commit() {
    if (!IsValid()) return false;
    if (file_ && file_->isOpen()) {
        const bool flushed = file_->flush();
        const bool clean = file_->error() == QFileDevice::NoError;
        if (!flushed || !clean) SetErrorOf(*file_);
        file_->close();
        if (!flushed || !clean) {
            Discard();
            return false;
        }
    }
    int error = 0;
    if (!SyncFile(temporaryPath_, &error)) {
        SetError(SystemReason(error), IsOutOfSpace(error));
        Discard();
        return false;
    }
    const QByteArray temporary = QFile::encodeName(temporaryPath_);
    if (QFileInfo::exists(renamePath_)) {
        QFile::setPermissions(temporaryPath_, QFile::permissions(renamePath_));
    } else {
        // A new file gets what creating it directly would give.
        ::chmod(temporary.constData(), 0666 & ~CurrentUmask());
    }
    // rename(2) replaces an existing target in one step; QFile::rename would
    // refuse it and removing first would leave a moment without a file.
    if (std::rename(temporary.constData(), QFile::encodeName(renamePath_).constData()) != 0) {
        const int error = errno;
        SetError(SystemReason(error), IsOutOfSpace(error));
        Discard();
        return false;
    }
    temporaryPath_.clear();
    file_.reset();
    ReleaseLock();
    return true;
}

void ReplacingFile::ReleaseLock() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

void ReplacingFile::Discard() {
    if (file_) {
        file_->close();
        file_.reset();
    }
    if (!temporaryPath_.isEmpty()) {
        QFile::remove(temporaryPath_);
        temporaryPath_.clear();
    }
    ReleaseLock();
}
