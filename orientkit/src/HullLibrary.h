#pragma once
// Binding of the hull library: loaded by absolute path from the host
// program's folder, else its "x64" subfolder, called once, then released.
#include <filesystem>
#include <vector>

#include "platform/DynamicLibrary.h"

namespace jov::orient {

class HullLibrary {
  public:
    using HullEntry = double* (*)(const double* points, int* count);

    /// Loads libhullwrap.so from folder (default: the application folder), or
    /// from folder/x64 when there is no file of that name beside the host.
    /// False when the library or its entry point is missing.
    bool Load(const std::filesystem::path& folder);
    bool Load();
    /// The hull of count points as corner triples (nine doubles a triangle),
    /// copied out of the library. Empty when not loaded.
    std::vector<double> ComputeHull(const double* points, int count) const;
    /// The same, handing the library's own values (count doubles, nine a
    /// triangle) to take, which copies what it needs before it returns.
    template <class Take>
    void ComputeHull(const double* points, int count, Take&& take) const {
        if (!entry_ || count <= 0) return;
        int n = count;
        const double* result = entry_(points, &n);
        if (result && n > 0) take(result, 3 * static_cast<std::size_t>(n));
    }
    void Release();
    const std::filesystem::path& LoadedPath() const { return path_; }

    /// Test seam: the folder searched instead of the application folder.
    static void SetSearchFolderForTesting(std::filesystem::path folder);

  private:
    platform::DynamicLibrary library_;
    HullEntry entry_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace jov::orient
