/*
 * Removes temporary files and folders of earlier runs, at program start and beside save targets.
 * An flock on one lock file in the temp folder tells whether another run is active: a start tries
 * it exclusively, cleans the shared folders only if it gets it, then keeps it shared. Candidates
 * pass a wildcard listing, an exact name check and an age check, and single files must also yield
 * their own lock before they are unlinked. Save leftovers rely on that file lock alone, so they
 * are cleaned even while other runs are active.
 */
#include "Common/Leftovers.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/Registry.h"

namespace Leftovers {
namespace {

// Descriptor of the lock file, -1 while this process has none open. It is shared because an flock
// belongs to the open file: a second open in this process would conflict with the shared lock
// already held here.
int& DataFolderLock() {
    static int fd = -1;
    return fd;
}

// A folder with more entries than this is not walked; it stays.
constexpr int kMostFolderEntries = 10000;

// The limit is inclusive: with 600 seconds and now at 10000, a change at 9400 counts as quiet and
// one at 9401 does not. A modification time in the future is not quiet.
bool QuietFor(const struct stat& st, int seconds) {
    const std::time_t now = std::time(nullptr);
    return st.st_mtime <= now - seconds;
}

// Removes the regular file at path when it stayed unchanged long enough and
// no writer holds its lock; the lock is ours while the name goes.
bool RemoveUnheldFile(const QString& path, int quietSeconds) {
    const QByteArray name = QFile::encodeName(path);
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from hanging on a FIFO.
    // Reading rights are enough for flock.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    bool removed = false;
    struct stat held, named;
    // The name may have been moved or replaced between the open and the lock. Comparing inode and
    // device makes sure that the unlink hits the file that was locked and checked.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
        QuietFor(held, quietSeconds) && ::lstat(name.constData(), &named) == 0 &&
        named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
        removed = ::unlink(name.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

// Removes a folder the program made whose newest entry is old enough.
bool RemoveQuietFolder(const QString& path, int quietSeconds) {
    struct stat st;
    // The folder's own time changes when direct entries come or go, but not when a file in it is
    // rewritten, so the walk below checks the entries too.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        !QuietFor(st, quietSeconds)) {
        return false;
    }
    int entries = 0;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray entry = QFile::encodeName(it.next());
        // An entry that vanishes during the walk makes lstat fail and keeps the folder, since
        // something is still working in it.
        if (++entries > kMostFolderEntries || ::lstat(entry.constData(), &st) != 0 ||
            !QuietFor(st, quietSeconds)) {
            return false;
        }
    }
    return QDir(path).removeRecursively();
}

// ASCII only; QChar's own letter test would also accept accented letters.
bool IsAlnum(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// ".<name>.XXXXXX.part" of any name: a profile save's temporary file.
bool IsHiddenPartName(const QString& name) {
    static const QString suffix = QStringLiteral(".part");
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(suffix)) return false;
    // For ".a.vxp.Ab12Cd.part" (18 characters) this gives 18 - 5 - 7 = 6, the dot before the six
    // characters. Requiring dot > 1 demands a non-empty name and keeps short names such as ".part"
    // from indexing below zero.
    const int dot = name.size() - int(suffix.size()) - 7;
    return dot > 1 && name[dot] == QLatin1Char('.') &&
           IsTemporaryName(name.mid(dot + 1), QString(), suffix);
}

}  // namespace

bool IsTemporaryName(const QString& name, const QString& prefix, const QString& suffix) {
    // The exact length keeps prefix and suffix from overlapping and the loop's indices in range.
    if (name.size() != prefix.size() + 6 + suffix.size() || !name.startsWith(prefix) ||
        !name.endsWith(suffix)) {
        return false;
    }
    for (int i = int(prefix.size()); i < int(prefix.size()) + 6; ++i) {
        if (!IsAlnum(name[i])) return false;
    }
    return true;
}

QStringList RemoveSaveLeftovers(const QString& targetPath) {
    QStringList removed;
    const QFileInfo target(targetPath);
    const QString stem = target.fileName();
    // A path ending in a slash has no file name, and an empty stem would match temporaries of no
    // particular target.
    if (stem.isEmpty()) return removed;
    const QDir folder = target.absoluteDir();
    const QStringList candidates = folder.entryList(
        {stem + QStringLiteral(".*.part"), QLatin1Char('.') + stem + QStringLiteral(".*.part")},
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        // The wildcard also matches longer middles such as "a.old.Ab12Cd.part" for target "a";
        // that belongs to "a.old" and is skipped here.
        if (!IsTemporaryName(name, stem + QLatin1Char('.'), QStringLiteral(".part")) &&
            !IsTemporaryName(name, QLatin1Char('.') + stem + QLatin1Char('.'),
                             QStringLiteral(".part"))) {
            continue;
        }
        const QString path = folder.absoluteFilePath(name);
        if (RemoveUnheldFile(path, kQuietSecondsLocked)) removed << path;
    }
    return removed;
}

QStringList RemoveStartupLeftovers(const QString& tempFolder, const QString& profilesFolder,
                                   const QStringList& projects) {
    QStringList notes;
    auto note = [&notes](const QString& path) {
        notes << QStringLiteral("Removed a leftover of an earlier run: ") + path;
    };
    int& lock = DataFolderLock();
    if (lock < 0) {
        const QByteArray lockPath =
            QFile::encodeName(QDir(tempFolder).absoluteFilePath(QStringLiteral(".in-use.lock")));
        lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    }
    // Alone when no other run holds the lock shared; every run holds it so
    // from here on.
    const bool alone = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    if (alone) {
        const QDir temp(tempFolder);
        for (const QString& name :
             temp.entryList({QStringLiteral(".temp.vxn.*"), QStringLiteral("job-*")},
                            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString path = temp.absoluteFilePath(name);
            if (IsTemporaryName(name, QStringLiteral(".temp.vxn."), QString())) {
                if (RemoveUnheldFile(path, kQuietSeconds)) note(path);
            } else if (IsTemporaryName(name, QStringLiteral("job-"), QString())) {
                if (RemoveQuietFolder(path, kQuietSeconds)) note(path);
            }
        }
        // A calibration import copies through a "<name>.dcf.XXXXXX" file
        // beside its target in Temp/DCF (QSaveFile's temporary name).
        const QDir calibrations(temp.absoluteFilePath(QStringLiteral("DCF")));
        for (const QString& name :
             calibrations.entryList({QStringLiteral("*.dcf.*")}, QDir::Files | QDir::Hidden)) {
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            const QString path = calibrations.absoluteFilePath(name);
            // In "x.dcf.Ab12Cd" the last dot is at 5. A bare ".dcf.Ab12Cd" has it at 4 and is
            // refused, as is a name without a dot (-1). The prefix is cut from the name itself, so
            // the check really tests for six characters after that dot.
            if (dot > 4 && IsTemporaryName(name, name.left(dot + 1), QString()) &&
                name.left(dot).endsWith(QStringLiteral(".dcf")) &&
                RemoveUnheldFile(path, kQuietSeconds)) {
                note(path);
            }
        }
        const QDir profiles(profilesFolder);
        for (const QString& name :
             profiles.entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden)) {
            const QString path = profiles.absoluteFilePath(name);
            if (IsHiddenPartName(name) && RemoveUnheldFile(path, kQuietSecondsLocked)) note(path);
        }
    }
    // Turns the exclusive lock into a shared one after the clean-up, or joins the other runs. It
    // waits while another start is still cleaning.
    if (lock >= 0) ::flock(lock, LOCK_SH);
    for (const QString& project : projects) {
        if (project.isEmpty()) continue;
        for (const QString& path : RemoveSaveLeftovers(project)) note(path);
    }
    const int registry = jov::platform::RegistryStore::Default().RemoveLeftoverTemporaries();
    if (registry > 0) {
        notes << QStringLiteral("Removed %1 leftover settings store file(s) of an earlier run.")
                     .arg(registry);
    }
    return notes;
}

bool AloneOnDataFolder(const QString& tempFolder) {
    int& lock = DataFolderLock();
    if (lock < 0) {
        // Not held here: alone when the lock can be had at all.
        const QByteArray lockPath =
            QFile::encodeName(QDir(tempFolder).absoluteFilePath(QStringLiteral(".in-use.lock")));
        const int fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
        // Without a lock file no run has registered; any other open error counts as not alone.
        if (fd < 0) return errno == ENOENT;
        const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return alone;
    }
    // Held shared here: alone when it can be made exclusive. A refused
    // change lets the shared lock go, so it is taken again; only a start's
    // clean-up holds it exclusively, and that for a moment.
    const bool alone = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    // Up to 40 tries 5 ms apart, about 0.2 seconds of waiting at most.
    for (int attempt = 0; attempt < 40; ++attempt) {
        if (::flock(lock, LOCK_SH | LOCK_NB) == 0) break;
        ::usleep(5000);
    }
    return alone;
}

void ReleaseDataFolderLock() {
    int& lock = DataFolderLock();
    if (lock >= 0) {
        ::close(lock);
        // The reset lets the next start-up clean-up open the lock file again.
        lock = -1;
    }
}

}  // namespace Leftovers
