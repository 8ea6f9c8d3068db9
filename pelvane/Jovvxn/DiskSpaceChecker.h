#pragma once
// Whether there is room for a print job: at least 1000 MB free in the
// target's folder and in the program's temporary folder, where the job is
// built before it is moved to the target.
#include <QString>

#include <cstdint>

class DiskSpaceChecker {
  public:
    explicit DiskSpaceChecker(const QString& targetPath) : targetPath_(targetPath) {}
    /// Both volumes are measured, even when they are one.
    bool IsSpaceSufficient() const;
    std::int64_t RequiredMB() const { return requiredMB_; }

    /// Whole megabytes available to the user on the volume holding path; 0
    /// when the path is on no readable volume.
    static std::int64_t FreeSpaceMB(const QString& path);
    /// Whether the volume holding path (a file or folder, also one not made
    /// yet: its nearest existing folder counts) has less than 1 MiB left to
    /// the user: a write that failed there failed for want of space. False
    /// when the volume cannot be asked.
    static bool IsFull(const QString& path);

  private:
    std::int64_t requiredMB_ = 1000;
    QString targetPath_;
};
