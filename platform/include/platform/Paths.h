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
/// $XDG_RUNTIME_DIR or the system temp folder, then "pelvane-<uid>".
std::filesystem::path UserTempFolder();

}  // namespace jov::platform
