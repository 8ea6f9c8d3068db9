/*
 * Works out from the kernel's huge page mode and the present tunables whether a restart is needed,
 * then replaces the process by itself. The added setting also prevents a loop: the new run finds
 * it in its environment and carries on.
 */
#include "Common/HugePageMalloc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb";

// A file that cannot be opened gives an empty string, which in both uses below means no restart.
std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<std::string> HugePageMallocTunables(std::string_view thpModes, const char* current) {
    if (thpModes.find("[madvise]") == std::string_view::npos) return std::nullopt;
    const std::string_view present = current ? current : "";
    if (present.find(kTunable) != std::string_view::npos) return std::nullopt;
    std::string value(present);
    // Tunables are separated by colons: "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    if (!value.empty()) value += ':';
    return value + kTunable + "=1";
}

void RestartWithHugePageMalloc() {
    const char* present = std::getenv("GLIBC_TUNABLES");
    const std::optional<std::string> tunables =
        HugePageMallocTunables(ReadFile("/sys/kernel/mm/transparent_hugepage/enabled"), present);
    if (!tunables) return;
    // The arguments as this run got them, each ended by a NUL.
    std::string arguments = ReadFile("/proc/self/cmdline");
    std::vector<char*> argv;
    for (std::size_t at = 0; at < arguments.size();) {
        // The pointers lead into arguments, which must not change until execv.
        argv.push_back(&arguments[at]);
        const std::size_t end = arguments.find('\0', at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    if (argv.empty()) return;
    argv.push_back(nullptr);
    // Copied first, as setenv may invalidate the pointer from getenv.
    const std::optional<std::string> old =
        present ? std::optional<std::string>(present) : std::nullopt;
    if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
    // A successful execv discards unwritten stdio buffers.
    std::fflush(nullptr);
    execv("/proc/self/exe", argv.data());
    // The new run could not start: this one goes on as it was.
    if (old)
        setenv("GLIBC_TUNABLES", old->c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
}
