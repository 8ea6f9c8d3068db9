#include "Jovvxn/DiskSpaceChecker.h"

#include <QStorageInfo>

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
