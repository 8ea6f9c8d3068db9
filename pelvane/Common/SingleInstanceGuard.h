#pragma once
// One running program per edition. The guard is a lock file named by the
// edition's key in the user's runtime folder; the lock dies with the process
// that holds it, so a crashed instance never blocks the next start, also
// when it was killed before it wrote itself into the lock file.
#include <QLockFile>
#include <QString>

#include <memory>

class SingleInstanceGuard {
  public:
    enum class Result { Acquired, OtherInstanceRuns, Failed };

    /// "Ravik_OVIX" for edition 1, else "Pelvane_Zerin".
    static QString KeyOf(int edition);
    /// The lock file of a key in the user's runtime folder.
    static QString LockFilePath(const QString& key);

    explicit SingleInstanceGuard(const QString& key);
    ~SingleInstanceGuard();

    /// Takes the lock without waiting; held until the guard is destroyed.
    Result Acquire();
    /// The lock file.
    QString Path() const { return path_; }
    /// After Failed: the system's reason the lock file could not be made.
    QString FailureReason() const { return reason_; }

  private:
    QString path_;
    QString reason_;
    std::unique_ptr<QLockFile> lock_;
};
