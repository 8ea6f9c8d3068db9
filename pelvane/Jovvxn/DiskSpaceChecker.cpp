/*
 * Answers two questions about free space and treats doubt differently in each. IsSpaceSufficient
 * needs the minimum on both volumes, and FreeSpaceMB gives 0 for one it cannot read, so doubt
 * refuses the job. IsFull gives false when it cannot tell, so doubt is not reported as a full
 * disk.
 */
#include "Jovvxn/DiskSpaceChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <sys/statvfs.h>

#include "Common/PathHelper.h"
#include "Common/StringHelper.h"

std::int64_t DiskSpaceChecker::FreeSpaceMB(const QString& path) {
    if (path.isEmpty()) return 0;
    const QStorageInfo storage(path);
    if (!storage.isValid() || !storage.isReady()) return 0;
    const std::int64_t bytes = storage.bytesAvailable();
    return bytes > 0 ? bytes / 1048576 : 0;
}

bool DiskSpaceChecker::IsSpaceSufficient() const {
    const std::int64_t system = FreeSpaceMB(GetTempFolderPath());
    // The folder part of the target, with its '/'; a bare name has none and
    // counts as no space.
    const std::int64_t target = FreeSpaceMB(GetFileDirectory(targetPath_));
    return system >= requiredMB_ && target >= requiredMB_;
}

bool DiskSpaceChecker::IsFull(const QString& path) {
    if (path.isEmpty()) return false;
    QString existing = QFileInfo(path).absoluteFilePath();
    // Climbs to the nearest existing ancestor, since statvfs fails on a missing path; the root
    // test ends the loop.
    while (!QFileInfo::exists(existing) && !QDir(existing).isRoot())
        existing = QFileInfo(existing).absolutePath();
    struct statvfs volume {};
    if (::statvfs(QFile::encodeName(existing).constData(), &volume) != 0) return false;
    return std::uint64_t(volume.f_bavail) * volume.f_frsize < (std::uint64_t(1) << 20);
}
