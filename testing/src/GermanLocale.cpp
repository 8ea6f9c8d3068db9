#include "testing/GermanLocale.h"

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <stdexcept>

#include "platform/Paths.h"

namespace jov::testing {

namespace {

/// Where no German locale is installed, compiles one from the system's locale
/// sources into a per-user cache folder (nothing is installed) and points
/// LOCPATH at it. Quietly does nothing without the sources or localedef.
void ProvideGermanLocale() {
    static bool tried = false;
    if (tried) return;
    tried = true;
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) return;
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path cache = jov::platform::UserTempFolder() / "test-locales";
    const fs::path target = cache / "de_DE.UTF-8";
    if (!fs::exists(target / "LC_NUMERIC", error)) {
        if (!fs::exists("/usr/share/i18n/locales/de_DE", error)) return;
        fs::create_directories(cache, error);
        std::string staging = (cache / "build-XXXXXX").string();
        if (!mkdtemp(staging.data())) return;
        const std::string built = staging + "/de_DE.UTF-8";
        const std::string command = "localedef -i de_DE -f UTF-8 '" + built + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 ||
            !fs::exists(fs::path(built) / "LC_NUMERIC", error)) {
            fs::remove_all(staging, error);
            return;
        }
        // Another test process may have won the race; either copy will do.
        fs::rename(built, target, error);
        fs::remove_all(staging, error);
    }
    setenv("LOCPATH", cache.c_str(), 1);
}

}  // namespace

GermanLocale::GermanLocale() {
    previousC_ = std::setlocale(LC_ALL, nullptr);
    ProvideGermanLocale();
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            try {
                std::locale::global(std::locale(name));
                active_ = true;
                return;
            } catch (const std::runtime_error&) {
            }
        }
    }
    std::setlocale(LC_ALL, previousC_.c_str());
}

GermanLocale::~GermanLocale() {
    if (!active_) return;
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, previousC_.c_str());
}

}  // namespace jov::testing
