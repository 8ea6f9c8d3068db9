#include "JovFile/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "Common/Leftovers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

/// Writes the file's data to the disk, so that the rename that follows
/// never leaves an empty target after a crash.
bool SyncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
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
    if (target.exists() && !target.isWritable()) return;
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
    }
}

ReplacingFile::~ReplacingFile() {
    Discard();
}

bool ReplacingFile::Open() {
    if (!IsValid()) return false;
    file_ = std::make_unique<QFile>(temporaryPath_);
    return file_->open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool ReplacingFile::Commit() {
    if (!IsValid()) return false;
    if (file_ && file_->isOpen()) {
        const bool flushed = file_->flush();
        const bool clean = file_->error() == QFileDevice::NoError;
        file_->close();
        if (!flushed || !clean) {
            Discard();
            return false;
        }
    }
    if (!SyncFile(temporaryPath_)) {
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
