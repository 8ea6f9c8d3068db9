#pragma once
// Facts about the machine and the process.
#include <cstdint>
#include <string>

namespace jov::platform {

struct OsVersion {
    std::string name;     // uname sysname, e.g. "Linux"
    std::string release;  // uname release, e.g. "6.1.0-13-amd64"
    /// "major.minor.patch" read from the release, e.g. "6.1.0"; empty if none.
    std::string NumericVersion() const;
};

OsVersion GetOsVersion();

/// Bytes of physical memory: MemTotal and MemAvailable of /proc/meminfo.
/// 0 when unreadable.
std::uint64_t TotalPhysicalMemoryBytes();
std::uint64_t AvailablePhysicalMemoryBytes();

/// Bytes this process may still map under its limits (RLIMIT_AS against its
/// VmSize, RLIMIT_DATA against its VmData, the smaller); UINT64_MAX when
/// neither is set. Allocations past it fail whatever memory is free.
std::uint64_t ProcessAddressRoomBytes();

/// Resident set (VmRSS) and its peak (VmHWM) of this process, in bytes.
std::uint64_t ProcessResidentBytes();
std::uint64_t ProcessPeakResidentBytes();

/// True in a 64-bit process.
constexpr bool Is64BitProcess() {
    return sizeof(void*) == 8;
}

/// The ISO 3166 two-letter country of the user-interface locale
/// (LC_ALL, then LC_MESSAGES, then LANG; "de_DE.UTF-8" gives "DE").
/// Empty for the C and POSIX locales or when none is set.
std::string UiCountryCode();

/// Free bytes on the file system holding path; 0 when unknown.
std::uint64_t FreeDiskBytes(const std::string& path);

}  // namespace jov::platform
