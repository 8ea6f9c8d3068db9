#include "Jovvxn/DiskSpaceChecker.h"

#include <QFileInfo>
#include <QStorageInfo>

#include "Common/PathHelper.h"

std::int64_t DiskSpaceChecker::FreeBytes(const QString& folder) {
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady()) return -1;
    return storage.bytesAvailable();
}

bool DiskSpaceChecker::IsSpaceSufficient() const {
    const QString folder = QFileInfo(targetPath_).absolutePath();
    return FreeBytes(folder) >= kRequiredBytes && FreeBytes(GetTempFolderPath()) >= kRequiredBytes;
}
