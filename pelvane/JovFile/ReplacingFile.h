#pragma once
// A save that never leaves a half-written target: the data goes to a new
// temporary file in the target's folder, which replaces the target by one
// rename only when Commit is called. A ReplacingFile that is destroyed, or
// discarded, without a commit removes its temporary file and leaves the
// target as it was.
//
// The temporary file carries an flock while the object lives, so that the
// clean-up of a later start (Common/Leftovers.h) knows it is in use; a save
// removes what earlier, killed saves of the same target left.
//
// Writers that take a path of their own (lib3mf) write to TemporaryPath();
// writers with a QIODevice open it with Open() and write to Device().
#include <QFile>
#include <QString>

#include <memory>

class ReplacingFile {
  public:
    /// "<name>.XXXXXX.part", or hidden, ".<name>.XXXXXX.part", where a
    /// listing of the folder must never show a save cut short.
    enum class TemporaryName { Visible, Hidden };

    /// Creates the folder of targetPath when missing (one level, as the STL
    /// writer always did) and a unique temporary file beside the target. A
    /// target that is a symbolic link stands for the file it names; a target
    /// that exists but may not be written leaves the ReplacingFile invalid.
    explicit ReplacingFile(const QString& targetPath, TemporaryName name = TemporaryName::Visible);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    /// False when the temporary file could not be made (folder missing or
    /// not writable); nothing can be saved then.
    bool IsValid() const { return !temporaryPath_.isEmpty(); }
    QString TargetPath() const { return targetPath_; }
    QString TemporaryPath() const { return temporaryPath_; }

    /// Opens the temporary file for writing, truncated.
    bool Open();
    QFile* Device() { return file_.get(); }

    /// Flushes and closes the device when open, writes the file to the disk,
    /// gives it the target's permissions (or, for a new file, those the
    /// creation mask leaves of 0666) and renames it over the target. False when any step fails; the
    /// target is then unchanged.
    bool Commit();
    /// Removes the temporary file; the target stays as it was.
    void Discard();
    /// The system's reason for the first step that failed (the temporary
    /// file, a write, the flush or the rename); empty while none did.
    QString ErrorString() const { return error_; }
    /// Whether that step failed for want of space (or of the user's quota).
    bool OutOfSpace() const { return outOfSpace_; }
    /// Notes a writer's own failure on the file; the first reason stays.
    void SetError(const QString& reason, bool outOfSpace = false);
    /// The same with what the device met (a full disk is the device's
    /// resource error).
    void SetErrorOf(const QFileDevice& device);

  private:
    void ReleaseLock();

    QString targetPath_;
    QString renamePath_;  ///< the target, or the file a link target names
    QString temporaryPath_;
    QString error_;
    bool outOfSpace_ = false;
    std::unique_ptr<QFile> file_;
    int lockFd_ = -1;  ///< holds the flock on the temporary file
};
