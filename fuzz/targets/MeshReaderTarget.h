/*
 * Writes the bytes under the caller's file name, imports that file and aborts unless the
 * importer's result and the soup it filled agree.
 */
#pragma once
// One mesh file reader on arbitrary bytes: a clean "nothing" or a well-formed
// soup, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../FuzzSupport.h"
#include "io/MeshImport.h"

namespace jov::fuzz {

inline int ReadMeshInput(const char* fileName, const std::uint8_t* data, std::size_t size) {
    const std::string path = WriteInput(fileName, data, size);
    jovmesh::io::ImportedSoup soup;
    int progress = 0;
    const bool ok = jovmesh::io::ImportMeshFile(path, &soup, &progress);
    const std::size_t n = soup.TriangleCount();
    // Success needs at least one triangle; with n = 2, corners hold 18 entries, and colors,
    // texcoords and materials are each empty or hold 18, 12 and 2. Failure must leave all four
    // empty, so a partial soup aborts.
    const bool wellFormed = ok ? n > 0 && soup.corners.size() == 9 * n &&
                                     (soup.colors.empty() || soup.colors.size() == 9 * n) &&
                                     (soup.texcoords.empty() || soup.texcoords.size() == 6 * n) &&
                                     (soup.materials.empty() || soup.materials.size() == n)
                               : soup.corners.empty() && soup.colors.empty() &&
                                     soup.texcoords.empty() && soup.materials.empty();
    if (!wellFormed) std::abort();
    return 0;
}

}  // namespace jov::fuzz
