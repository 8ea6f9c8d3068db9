#include <cstdio>

#include "platform/Export.h"
#include "platform/HostVersion.h"

// The version values the libraries read as the host program's version.
JOV_API const JovHostVersionInfo* jov_host_version_info() {
    static const JovHostVersionInfo info = {
        "12.01.15.1", {12, 1, 15, 1}, "Quorvix Inc", "Pelvane Zerin", "12.01.15.1"};
    return &info;
}

int main() {
    std::printf("pelvane %s\n", jov_host_version_info()->assemblyVersion);
    return 0;
}
