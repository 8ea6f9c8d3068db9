/*
 * Owns one dlopen handle, closed on destruction, on assignment and before each new Open. A failed
 * Open therefore leaves no library loaded, and its reason stays in error_ until a later Open
 * succeeds or an assignment replaces it.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace jov::platform {

DynamicLibrary::~DynamicLibrary() {
    Close();
}

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(std::move(other.error_)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool DynamicLibrary::Open(const std::filesystem::path& absolutePath) {
    Close();
    if (!absolutePath.is_absolute()) {
        error_ = "not an absolute path: " + absolutePath.string();
        return false;
    }
    // RTLD_NOW makes a missing function fail here instead of at its first call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of libraries loaded later.
    handle_ = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* e = dlerror();
        error_ = e ? e : "dlopen failed";
        return false;
    }
    error_.clear();
    return true;
}

void DynamicLibrary::Close() {
    if (handle_) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}

void* DynamicLibrary::Symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    return dlsym(handle_, name);
}

std::string DynamicLibrary::FileName(const std::string& base) {
    return "lib" + base + ".so";
}

std::filesystem::path ModuleFolderOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname) return {};
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(info.dli_fname, ec);
    if (ec) return {};
    return p.parent_path();
}

}  // namespace jov::platform
