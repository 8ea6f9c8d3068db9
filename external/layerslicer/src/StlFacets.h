#pragma once
// The facets of a binary STL file: corners only, in file order.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace layerslicer {

/// x, y, z of corners 0, 1 and 2.
using Facet = std::array<float, 9>;

/// Reads a binary STL file: 80-byte header, little-endian 32-bit facet count,
/// 50 bytes per facet. A file shorter than its count claims is refused whole,
/// so a truncated download never slices as a partial model; bytes after the
/// last facet are ignored. Returns false with a message in error.
bool ReadBinaryStl(const std::filesystem::path& path, std::vector<Facet>& facets,
                   std::string& error);

/// The same for an image in memory.
bool ParseBinaryStl(const unsigned char* data, std::size_t size, std::vector<Facet>& facets,
                    std::string& error);

}  // namespace layerslicer
