#pragma once
// Libraries that are unloaded while the program still runs take with them
// the globals that keep their allocations reachable, so the leak checker
// reports those blocks with no module to name: the orientation library loads
// and unloads the hull library, the support library the layer slicer and the
// mesh library its CAD converter, again and again in one test run, and the
// GL driver goes when the application closes its display. Test programs keep
// them all mapped until the process ends.
#include <dlfcn.h>
#include <link.h>

#include <filesystem>

namespace pelvanetest {

/// At start: the libraries that are loaded and unloaded during the run.
inline void KeepUnloadedLibrariesMapped() {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    for (const char* name : {"libhullwrap.so", "liblayerslicer.so", "libjovmeshconverter.so"})
        dlopen((folder / name).c_str(), RTLD_NOW | RTLD_NODELETE);
}

/// After the tests, before the application goes: every library loaded now.
inline void KeepLoadedLibrariesMapped() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] != '\0')
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace pelvanetest
