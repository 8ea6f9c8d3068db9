/*
 * Turns an IGES or STEP file into triangle corners through three functions looked up at run time
 * in a shared library. The first conversion loads that library behind a once flag, and later ones
 * reuse the same static record. Each conversion imports, copies and frees in that order, and a
 * library lacking a function reads as failure.
 */
#include "ConverterLibrary.h"

#include <mutex>

#include "platform/DynamicLibrary.h"

namespace jovmesh::io {
namespace {

using ImportFunction = void (*)(const char* path, float** soup, unsigned* triCount);
using FreeFunction = void (*)();

struct Converter {
    jov::platform::DynamicLibrary library;
    ImportFunction importIges = nullptr;
    ImportFunction importStep = nullptr;
    FreeFunction freeAll = nullptr;
    // All three are required, because every import is followed by a call to freeAll.
    bool Usable() const { return importIges && importStep && freeAll; }
};

/// Loaded once and kept: unloading a library with static state of its own
/// toolkits is not worth the risk.
Converter& LoadedConverter() {
    static Converter converter;
    static std::once_flag once;
    // An early return also completes the flag, so a library that was not found is not looked for
    // again.
    std::call_once(once, [] {
        const auto folder = jov::platform::ModuleFolderOf(
            reinterpret_cast<const void*>(&ConvertWithConverterLibrary));
        if (folder.empty()) return;
        const auto path = folder / jov::platform::DynamicLibrary::FileName("jovmeshconverter");
        if (!converter.library.Open(path)) return;
        converter.importIges =
            converter.library.Function<ImportFunction>("jovmeshcvtImportIgesFile");
        converter.importStep =
            converter.library.Function<ImportFunction>("jovmeshcvtImportStepFile");
        converter.freeAll = converter.library.Function<FreeFunction>("jovmeshcvtFreeAllArray");
    });
    return converter;
}

}  // namespace

bool ConvertWithConverterLibrary(const std::string& path, ConverterFormat format,
                                 ImportedSoup* out) {
    out->Clear();
    Converter& converter = LoadedConverter();
    if (!converter.Usable()) return false;
    float* soup = nullptr;
    unsigned count = 0;
    (format == ConverterFormat::kIges ? converter.importIges : converter.importStep)(path.c_str(),
                                                                                     &soup, &count);
    // Widened before the multiplication: 500,000,000 triangles need 4,500,000,000 floats, more
    // than a 32-bit unsigned holds. The copy has to come before freeAll.
    if (count > 0 && soup) out->corners.assign(soup, soup + static_cast<std::size_t>(count) * 9);
    converter.freeAll();
    return !out->corners.empty();
}

}  // namespace jovmesh::io
