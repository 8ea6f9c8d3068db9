#include "platform/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace jov::platform {
namespace fs = std::filesystem;

namespace {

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

fs::path UserTempFolder() {
    fs::path base;
    if (std::string d = Env("XDG_RUNTIME_DIR"); !d.empty()) {
        base = d;
    } else {
        std::error_code ec;
        base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
    }
    fs::path folder = base / ("pelvane-" + std::to_string(getuid()));
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

}  // namespace jov::platform
