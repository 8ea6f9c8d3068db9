#pragma once
// The orientation code loads and unloads the hull library several times in
// one test run; its globals are what keep its allocations reachable, so once
// it is unmapped the leak checker reports them. Test programs keep it mapped
// for the whole run.
#include <dlfcn.h>

#include <filesystem>

namespace pelvanetest {

inline void KeepHullLibraryLoaded() {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    dlopen((folder / "libhullwrap.so").c_str(), RTLD_NOW | RTLD_NODELETE);
}

}  // namespace pelvanetest
