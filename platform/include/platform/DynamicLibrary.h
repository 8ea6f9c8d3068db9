#pragma once
// dlopen by absolute path, the Linux form of LoadLibrary in the libraries.
#include <filesystem>
#include <string>

namespace jov::platform {

class DynamicLibrary {
  public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;

    /// Opens the library at an absolute path (RTLD_NOW | RTLD_LOCAL). Relative
    /// paths are refused so the search path is never consulted.
    bool Open(const std::filesystem::path& absolutePath);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }
    /// The address of an exported symbol, or null.
    void* Symbol(const char* name) const;
    template <typename F>
    F Function(const char* name) const {
        return reinterpret_cast<F>(Symbol(name));
    }
    const std::string& Error() const { return error_; }

    /// File name of a library on this platform: "lib<base>.so".
    static std::string FileName(const std::string& base);

  private:
    void* handle_ = nullptr;
    std::string error_;
};

/// Folder of the loaded module that contains address (dladdr).
std::filesystem::path ModuleFolderOf(const void* address);

}  // namespace jov::platform
