#pragma once
// Whether there is room for a print job: at least 1000 MB free in the
// target's folder and in the program's temporary folder, where the job is
// built before it is moved to the target.
#include <QString>

#include <cstdint>

class DiskSpaceChecker {
  public:
    static constexpr std::int64_t kRequiredBytes = 1000LL * 1024 * 1024;

    explicit DiskSpaceChecker(const QString& targetPath) : targetPath_(targetPath) {}
    bool IsSpaceSufficient() const;
    /// Free bytes available to the user on the file system of folder; -1
    /// when it cannot be read.
    static std::int64_t FreeBytes(const QString& folder);

  private:
    QString targetPath_;
};
