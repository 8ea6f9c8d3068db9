// The exported C interface: converts, keeps the arrays it hands out until
// jovmeshcvtFreeAllArray.
#include "jovmeshconverter/JovMeshConverter.h"

#include <list>
#include <mutex>
#include <vector>

#include "IsolatedConversion.h"

namespace {

// A function-local static is built on first use, and C++11 makes that safe when two threads arrive
// together.
std::mutex& ApiMutex() {
    static std::mutex mutex;
    return mutex;
}

// A list leaves its elements in place when it grows, so the data pointers given to callers survive
// later imports and end only at clear().
std::list<std::vector<float>>& HandedOut() {
    static std::list<std::vector<float>> arrays;
    return arrays;
}

void Import(const char* path, float** soup, unsigned* triCount,
            jovmeshconverter::CadFormat format) {
    // If either output pointer is null, the other is left unwritten as well.
    if (!soup || !triCount) return;
    *soup = nullptr;
    *triCount = 0;
    if (!path) return;
    try {
        // A FIFO or device path would block the conversion.
        if (!jovmeshconverter::CadFileConverter::IsRegularFile(path)) return;
        // Held for the whole conversion: imports run one at a time, as Run asks of its callers,
        // and a free waits for a running import.
        std::lock_guard<std::mutex> lock(ApiMutex());
        std::vector<float> result = jovmeshconverter::IsolatedConversion::Run(path, format);
        const std::size_t triangles = result.size() / 9;
        if (triangles == 0 || triangles > 0xFFFFFFFFu) return;
        // Stored before the outputs are set, so if push_back throws the caller still sees null and
        // 0.
        HandedOut().push_back(std::move(result));
        *soup = HandedOut().back().data();
        *triCount = static_cast<unsigned>(triangles);
    } catch (...) {
        *soup = nullptr;
        *triCount = 0;
    }
}

}  // namespace

JOV_API void jovmeshcvtImportIgesFile(const char* path, float** soup, unsigned* triCount) {
    Import(path, soup, triCount, jovmeshconverter::CadFormat::kIges);
}

JOV_API void jovmeshcvtImportStepFile(const char* path, float** soup, unsigned* triCount) {
    Import(path, soup, triCount, jovmeshconverter::CadFormat::kStep);
}

JOV_API void jovmeshcvtFreeAllArray() {
    try {
        std::lock_guard<std::mutex> lock(ApiMutex());
        HandedOut().clear();
    } catch (...) {
    }
}
