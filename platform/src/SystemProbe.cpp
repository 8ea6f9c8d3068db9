/*
 * Reads facts about the Linux system and the current process from uname, /proc, the resource
 * limits, the environment and statvfs. Nothing is cached, so each call gives the figures of that
 * moment. Failures are not reported apart: an unreadable memory or disk figure comes back as 0 and
 * an unknown text as empty.
 */
#include "platform/SystemProbe.h"

#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace jov::platform {

// Dots left at the end are dropped, so "6.1.-rc" gives "6.1"; a release that starts with a letter
// gives an empty text.
std::string OsVersion::NumericVersion() const {
    // "6.1.0-13-amd64" -> "6.1.0": the leading run of digits and dots.
    std::string out;
    for (char c : release) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            out.push_back(c);
        } else {
            break;
        }
    }
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

OsVersion GetOsVersion() {
    utsname u{};
    if (uname(&u) != 0) return {};
    return OsVersion{u.sysname, u.release};
}

namespace {

// Reads "<field>: <n> kB" from a /proc file; returns bytes, 0 when missing.
std::uint64_t ProcField(const char* file, const std::string& field) {
    std::ifstream in(file);
    in.imbue(std::locale::classic());
    std::string line;
    while (std::getline(in, line)) {
        // Comparing the colon too keeps a field from matching a longer name that begins the same
        // way.
        if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
        std::istringstream s(line.substr(field.size() + 1));
        // The classic locale keeps a global locale's digit grouping out of the number's parsing.
        s.imbue(std::locale::classic());
        std::uint64_t kb = 0;
        s >> kb;
        return kb * 1024;
    }
    return 0;
}

}  // namespace

std::uint64_t TotalPhysicalMemoryBytes() {
    return ProcField("/proc/meminfo", "MemTotal");
}
std::uint64_t AvailablePhysicalMemoryBytes() {
    return ProcField("/proc/meminfo", "MemAvailable");
}
// The smallest room left under the limits that are set, or the largest 64-bit value when none is.
std::uint64_t ProcessAddressRoomBytes() {
    std::uint64_t room = std::numeric_limits<std::uint64_t>::max();
    const struct {
        int resource;
        const char* field;
    } limits[] = {{RLIMIT_AS, "VmSize"}, {RLIMIT_DATA, "VmData"}};
    for (const auto& limit : limits) {
        struct rlimit r {};
        if (::getrlimit(limit.resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) continue;
        const std::uint64_t used = ProcField("/proc/self/status", limit.field);
        // A limit of 4 GiB with 1 GiB used leaves 3 GiB. Use above the limit gives 0, where the
        // unsigned subtraction would wrap to a huge number.
        const std::uint64_t left = r.rlim_cur > used ? r.rlim_cur - used : 0;
        room = std::min(room, left);
    }
    return room;
}

std::uint64_t ProcessResidentBytes() {
    return ProcField("/proc/self/status", "VmRSS");
}
std::uint64_t ProcessPeakResidentBytes() {
    return ProcField("/proc/self/status", "VmHWM");
}

std::string UiCountryCode() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // The first variable that is not empty decides, even without a territory: LC_ALL=C gives
        // an empty code although LANG may be de_DE.UTF-8.
        if (v && *v) {
            value = v;
            break;
        }
    }
    if (!value) return {};
    // language[_TERRITORY][.codeset][@modifier]
    std::string locale(value);
    std::size_t us = locale.find('_');
    if (us == std::string::npos) return {};
    std::string country;
    // Letters are taken up to the first other character, so "de_at.UTF-8" gives "AT"; anything but
    // two letters gives an empty text.
    for (std::size_t i = us + 1; i < locale.size(); ++i) {
        char c = locale[i];
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        country.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return country.size() == 2 ? country : std::string();
}

std::uint64_t FreeDiskBytes(const std::string& path) {
    struct statvfs s {};
    if (statvfs(path.c_str(), &s) != 0) return 0;
    // f_bavail leaves out blocks reserved for privileged users and is counted in units of
    // f_frsize. The cast makes the product 64 bits wide.
    return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
}

}  // namespace jov::platform
