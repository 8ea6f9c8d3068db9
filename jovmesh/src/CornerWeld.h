#pragma once
// Welding of corners by (grid cell, 64-bit vertex key): two corners weld
// exactly when cell and key are equal. Vertices are numbered in the order of
// their first corner.
#include <cstdint>
#include <vector>

namespace jovmesh {

/// The hash of a (cell, key) pair; its top bits choose the corner's group.
inline std::uint64_t weldHash(std::uint32_t cell, std::uint64_t key) {
    std::uint64_t h = key ^ (std::uint64_t(cell) * 0x9E3779B97F4A7C15ull);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

struct WeldResult {
    std::vector<std::int32_t> ids;           ///< vertex of every corner
    std::vector<std::uint32_t> firstCorner;  ///< first corner of every vertex
};

/// Welds count corners given by cells and keys. The corners are split by hash
/// into groups that the threads weld apart; the numbering does not depend on
/// the number of threads. Throws std::bad_alloc for 2^31 corners or more.
WeldResult weldCorners(const std::uint32_t* cells, const std::uint64_t* keys, std::size_t count);

/// The weld of buildFromSoup (scaledGrid false) or buildFromByteSoup (true)
/// for a float soup of n triangles (9 floats each).
WeldResult weldFloatSoup(std::size_t n, const float* coords, bool scaledGrid);

}  // namespace jovmesh
