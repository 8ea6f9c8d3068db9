/*
 * Works out folder paths on Linux, taking environment variables first and system defaults where
 * those are unset or empty. Data and registry paths are only composed here, not created. The
 * per-user temporary folder is different: PrivateFolderIn creates it and checks its type, owner
 * and mode. UserTempFolder remembers a replacement folder in one mutex-guarded state, and
 * UserTempFolderNote reads the message left there, so it has something to report only after
 * UserTempFolder has run.
 */
#include "platform/Paths.h"

#include "platform/DebugOutput.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace jov::platform {
namespace fs = std::filesystem;

namespace {

// An unset variable and an empty one look the same to callers, so an empty JOV_DATA_DIR falls
// through to the next choice.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path HomeFolder() {
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

}  // namespace

fs::path ApplicationFile() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe;
}

fs::path ApplicationFolder() {
    return ApplicationFile().parent_path();
}

fs::path CommonDataRoot() {
    if (std::string d = Env("JOV_DATA_DIR"); !d.empty()) return d;
    if (std::string d = Env("XDG_DATA_HOME"); !d.empty()) return d;
    return HomeFolder() / ".local" / "share";
}

fs::path DataFolder(const std::string& company, const std::string& edition,
                    const std::string& version) {
    fs::path p = CommonDataRoot();
    // Empty parts are skipped, so company "A", edition "" and version "2" give A/2 under the root.
    for (const std::string* part : {&company, &edition, &version}) {
        if (!part->empty()) p /= *part;
    }
    return p;
}

fs::path RegistryFolder() {
    if (std::string d = Env("JOV_REGISTRY_DIR"); !d.empty()) return d;
    fs::path base;
    if (std::string d = Env("XDG_CONFIG_HOME"); !d.empty()) {
        base = d;
    } else {
        base = HomeFolder() / ".config";
    }
    return base / kCompanyFolder;
}

// Returns base/name if it is a real folder of this user with no group or other permissions,
// otherwise a fresh mkdtemp folder, or an empty path if that fails too. The mkdir result is not
// checked, as the folder may exist already and lstat judges what is there.
fs::path PrivateFolderIn(const fs::path& base, const std::string& name, std::string* note) {
    if (note) note->clear();
    const fs::path folder = base / name;
    ::mkdir(folder.c_str(), 0700);
    // lstat: a link is not our folder, wherever it points.
    struct stat st {};
    std::string reason;
    if (::lstat(folder.c_str(), &st) != 0) {
        reason = "cannot be created";
    } else if (!S_ISDIR(st.st_mode)) {
        reason = "is not a folder";
    } else if (st.st_uid != ::getuid()) {
        reason = "belongs to user " + std::to_string(st.st_uid);
    } else if ((st.st_mode & 077) != 0) {
        // Mode 0750 masked with 077 leaves 050, so group access alone rejects the folder.
        reason = "is open to other users";
    } else {
        return folder;
    }
    std::string pattern = (base / (name + "-XXXXXX")).string();
    // mkdtemp overwrites the six X in pattern, so afterwards pattern names the folder made.
    const char* made = ::mkdtemp(pattern.data());
    if (note) {
        *note = "The runtime folder " + folder.string() + " " + reason + "; " +
                (made ? "using the private folder " + pattern + " instead."
                      : "no private folder could be made in " + base.string() + ".");
    }
    return made ? fs::path(pattern) : fs::path();
}

namespace {

struct UserTempState {
    std::mutex mutex;
    fs::path base;      ///< the base of the private replacement below
    fs::path replaced;  ///< the private folder used in place of a planted one
    std::string note;
};

UserTempState& TempState() {
    static auto* state = new UserTempState;
    return *state;
}

}  // namespace

fs::path UserTempFolder() {
    fs::path base;
    if (std::string d = Env("XDG_RUNTIME_DIR"); !d.empty()) {
        base = d;
    } else {
        std::error_code ec;
        base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
    }
    const std::string name = "pelvane-" + std::to_string(getuid());
    UserTempState& state = TempState();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A private replacement is made once per base, not on every call.
    if (!state.replaced.empty() && state.base == base) return state.replaced;
    std::string note;
    const fs::path folder = PrivateFolderIn(base, name, &note);
    state.note = note;
    if (!note.empty()) DebugOutput(note);
    if (folder.empty()) return base / name;
    if (folder != base / name) {
        state.base = base;
        state.replaced = folder;
    }
    return folder;
}

std::string UserTempFolderNote() {
    UserTempState& state = TempState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.note;
}

}  // namespace jov::platform
