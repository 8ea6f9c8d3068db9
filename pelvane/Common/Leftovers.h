#pragma once
// Files that a killed run of the program leaves behind, and their removal.
//
// Every run of the program (and of make-job) holds a shared lock on
// Temp/".in-use.lock" for its lifetime. A start that can take that lock alone
// knows that no other run uses Temp or Profiles and removes there what only
// the program makes: Temp/".temp.vxn.XXXXXX", Temp/"job-XXXXXX" folders,
// Temp/DCF/"<name>.dcf.XXXXXX" (a calibration import's copy) and
// Profiles/".<name>.XXXXXX.part". A save's "<name>.XXXXXX.part" beside its
// target is removed when no writer holds it (a ReplacingFile holds a lock on
// its temporary file while it lives). Nothing is removed that changed in the
// last kQuietSeconds (a folder counts with its newest entry), and only names
// of exactly these patterns are touched.
#include <QString>
#include <QStringList>

namespace Leftovers {

/// How long a leftover must have stayed unchanged before it is removed.
constexpr int kQuietSeconds = 600;
/// The same for a save's temporary files, which also carry a lock.
constexpr int kQuietSecondsLocked = 60;

/// True when name is prefix + six letters or digits + suffix, the names
/// mkstemp and QTemporaryFile make of "prefixXXXXXXsuffix".
bool IsTemporaryName(const QString& name, const QString& prefix, const QString& suffix);

/// Removes "<name>.XXXXXX.part" and ".<name>.XXXXXX.part" beside targetPath
/// that no writer holds and that stayed unchanged for kQuietSecondsLocked.
/// Returns the paths removed.
QStringList RemoveSaveLeftovers(const QString& targetPath);

/// The start's clean-up: takes the data folders' lock (held until the process
/// ends) and, when no other run holds it, removes the leftovers in tempFolder
/// and profilesFolder; then the save leftovers beside each of the projects
/// and the settings store's temporary files. Returns one line per removal.
QStringList RemoveStartupLeftovers(const QString& tempFolder, const QString& profilesFolder,
                                   const QStringList& projects);

/// Whether no other run holds the data folders' lock of tempFolder now (the
/// lock this process holds stays held).
bool AloneOnDataFolder(const QString& tempFolder);

/// Lets the lock taken by RemoveStartupLeftovers go (for tests that play
/// several runs in one process).
void ReleaseDataFolderLock();

}  // namespace Leftovers
