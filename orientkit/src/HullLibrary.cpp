/*
 * Finds, opens and calls the hull library, keeping handle, entry pointer and path in step. Load
 * begins with Release and sets the path last, so a failed load leaves neither an entry to call nor
 * a path.
 */
#include "HullLibrary.h"

#include "platform/DebugOutput.h"
#include "platform/Paths.h"

namespace jov::orient {
namespace {
// A function-local static is built at first use; setter and Load share it through the reference.
std::filesystem::path& SearchFolderOverride() {
    static std::filesystem::path folder;
    return folder;
}
}  // namespace

void HullLibrary::SetSearchFolderForTesting(std::filesystem::path folder) {
    SearchFolderOverride() = std::move(folder);
}

bool HullLibrary::Load() {
    const auto& override = SearchFolderOverride();
    return Load(override.empty() ? platform::ApplicationFolder() : override);
}

bool HullLibrary::Load(const std::filesystem::path& folder) {
    Release();
    const std::string file = platform::DynamicLibrary::FileName("hullwrap");
    std::filesystem::path candidate = folder / file;
    // With an error code the check does not throw; a folder that cannot be read counts as one
    // without the file.
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec)) candidate = folder / "x64" / file;
    if (!library_.Open(candidate)) {
        platform::DebugOutput("[QMT] orientkit: cannot load " + candidate.string() + ": " +
                              library_.Error());
        return false;
    }
    entry_ = library_.Function<HullEntry>("fnHullwrap");
    if (!entry_) {
        platform::DebugOutput("[QMT] orientkit: no fnHullwrap in " + candidate.string());
        library_.Close();
        return false;
    }
    path_ = candidate;
    return true;
}

std::vector<double> HullLibrary::ComputeHull(const double* points, int count) const {
    // The result belongs to the library and dies with it: copy at once.
    std::vector<double> copy;
    // The callback is not run without an entry, points or result, and the copy then stays empty.
    ComputeHull(points, count, [&copy](const double* values, std::size_t size) {
        copy.assign(values, values + size);
    });
    return copy;
}

void HullLibrary::Release() {
    entry_ = nullptr;
    library_.Close();
    path_.clear();
}

}  // namespace jov::orient
