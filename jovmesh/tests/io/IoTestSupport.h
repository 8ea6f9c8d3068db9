#pragma once
// Small helpers for the reader tests: a temp folder and file writing.
#include <cstdint>
#include <string>
#include <vector>

#include "testing/GermanLocale.h"
#include "testing/TempFolder.h"

namespace jovmesh::io::testing {

using jov::testing::TempFolder;

std::string ReadFileBytes(const std::string& path);

/// A binary STL of the given triangles (9 floats each) with an optional
/// header count and trailing bytes.
std::string BinaryStl(const std::vector<float>& corners, std::uint32_t headerCount,
                      const std::string& trailing = "");
inline std::string BinaryStl(const std::vector<float>& corners) {
    return BinaryStl(corners, static_cast<std::uint32_t>(corners.size() / 9));
}

/// Signed volume of a soup (9 floats per triangle).
double SoupVolume(const std::vector<float>& corners);

using jov::testing::GermanLocale;

}  // namespace jovmesh::io::testing
