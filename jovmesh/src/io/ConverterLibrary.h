#pragma once
// The STEP and IGES converter library, loaded from this library's folder
// the first time such a file is opened.
#include <string>

#include "MeshImport.h"

namespace jovmesh::io {

enum class ConverterFormat { kIges, kStep };

/// Converts one file through libjovmeshconverter.so into out->corners; false
/// (out empty) when the library is missing or the file gives no triangle.
bool ConvertWithConverterLibrary(const std::string& path, ConverterFormat format,
                                 ImportedSoup* out);

}  // namespace jovmesh::io
