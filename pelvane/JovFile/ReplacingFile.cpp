#include "JovFile/ReplacingFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

ReplacingFile::ReplacingFile(const QString& targetPath) : targetPath_(targetPath) {
    const QFileInfo target(targetPath);
    QDir folder = target.absoluteDir();
    if (!folder.exists()) QDir().mkdir(folder.absolutePath());
    QTemporaryFile temporary(
        folder.absoluteFilePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    temporary.setAutoRemove(false);
    if (temporary.open()) {
        temporaryPath_ = temporary.fileName();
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
    const QFileInfo target(targetPath_);
    const QFileDevice::Permissions permissions =
        target.exists()
            ? QFile::permissions(targetPath_)
            : (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
               QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    QFile::setPermissions(temporaryPath_, permissions);
    // rename(2) replaces an existing target in one step; QFile::rename would
    // refuse it and removing first would leave a moment without a file.
    if (std::rename(QFile::encodeName(temporaryPath_).constData(),
                    QFile::encodeName(targetPath_).constData()) != 0) {
        Discard();
        return false;
    }
    temporaryPath_.clear();
    file_.reset();
    return true;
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
}
