#pragma once
// The host program's version values: the Linux form of the version resource
// of the executable that loaded a library.
//
// The program publishes its values by defining the C function
//     extern "C" const JovHostVersionInfo* jov_host_version_info(void);
// in the executable (exported with -rdynamic / ENABLE_EXPORTS). The libraries
// find it with dlsym(RTLD_DEFAULT). Tests can override it in-process with
// SetHostVersionForTesting, or define the symbol in the test executable.
#include <optional>
#include <string>

extern "C" {
struct JovHostVersionInfo {
    const char* assemblyVersion;  // may be empty
    unsigned short fileVersion[4];
    const char* companyName;
    const char* productName;
    const char* productVersion;
};
}

namespace jov::platform {

struct HostVersion {
    std::string assemblyVersion;
    unsigned short fileVersion[4] = {0, 0, 0, 0};
    std::string companyName;
    std::string productName;
    std::string productVersion;
};

/// The host program's version values; nullopt when the host publishes none
/// (the Windows case of an executable without a version resource).
std::optional<HostVersion> GetHostVersion();

/// Replaces what GetHostVersion returns in this module; nullopt to simulate a
/// host without version values. ResetHostVersionForTesting restores lookup.
void SetHostVersionForTesting(std::optional<HostVersion> version);
void ResetHostVersionForTesting();

}  // namespace jov::platform
