#include "IoTestSupport.h"

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <stdexcept>

#include "platform/Paths.h"

namespace jovmesh::io::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jovmeshio-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string BinaryStl(const std::vector<float>& corners, std::uint32_t headerCount,
                      const std::string& trailing) {
    std::string bytes(80, 'h');
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((headerCount >> (8 * i)) & 0xFF));
    for (std::size_t t = 0; t + 9 <= corners.size(); t += 9) {
        bytes.append(12, '\0');
        for (int k = 0; k < 9; ++k) {
            char raw[4];
            std::memcpy(raw, &corners[t + k], 4);
            bytes.append(raw, 4);
        }
        bytes.append(2, '\0');
    }
    return bytes + trailing;
}

double SoupVolume(const std::vector<float>& c) {
    double sum = 0;
    for (std::size_t t = 0; t + 9 <= c.size(); t += 9) {
        const double ax = c[t], ay = c[t + 1], az = c[t + 2], bx = c[t + 3], by = c[t + 4],
                     bz = c[t + 5], cx = c[t + 6], cy = c[t + 7], cz = c[t + 8];
        sum += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return sum / 6.0;
}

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

}  // namespace jovmesh::io::testing
