#pragma once
// Where the system keeps its files on Linux.
#include <filesystem>
#include <string>

namespace jov::platform {

/// The company folder name used for settings and data.
inline constexpr const char* kCompanyFolder = "Quorvix Inc";

/// The folder of the running executable (from /proc/self/exe), without a
/// trailing separator. Works before any Qt object exists.
std::filesystem::path ApplicationFolder();

/// Full path of the running executable.
std::filesystem::path ApplicationFile();

/// The machine-wide program-data location, per user: $JOV_DATA_DIR, else
/// $XDG_DATA_HOME, else ~/.local/share. Nothing is created.
std::filesystem::path CommonDataRoot();

/// The system's data folder: CommonDataRoot()/company/edition/version.
/// Empty parts are left out. Nothing is created.
std::filesystem::path DataFolder(const std::string& company, const std::string& edition,
                                 const std::string& version);

/// Folder of the registry store files: $JOV_REGISTRY_DIR, else
/// $XDG_CONFIG_HOME (default ~/.config) / company.
std::filesystem::path RegistryFolder();

/// A per-user folder for temporary files (created with mode 0700):
/// $XDG_RUNTIME_DIR or the system temp folder, then "pelvane-<uid>". When a
/// folder of that name is there but not ours (see PrivateFolderIn), a private
/// one takes its place for the rest of the process.
std::filesystem::path UserTempFolder();
/// What the last UserTempFolder call found: empty when it used
/// "pelvane-<uid>", otherwise the line that says why and which folder it uses.
std::string UserTempFolderNote();

/// The folder base/name, created with mode 0700 when missing, when it is a
/// folder (not a link) of this user that others cannot enter. Otherwise a new
/// folder base/name-XXXXXX made with mkdtemp, and note (when given) says why;
/// empty when that fails too. note is emptied when base/name is used.
std::filesystem::path PrivateFolderIn(const std::filesystem::path& base, const std::string& name,
                                      std::string* note);

}  // namespace jov::platform
