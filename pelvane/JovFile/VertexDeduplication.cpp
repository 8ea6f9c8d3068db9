#include "JovFile/VertexDeduplication.h"

#include <cmath>
#include <limits>
#include <new>
#include <unordered_map>

namespace {

constexpr float kGridMm = 0.001f;
constexpr float kLargestCoordinate = 1e9f;
constexpr std::size_t kMostItems = std::numeric_limits<std::int32_t>::max();

// 64-bit cells: a coordinate of 1e9 mm is 1e12 cells, far past 32 bits.
struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey& other) const = default;
};

struct CellKeyHash {
    std::size_t operator()(const CellKey& key) const {
        std::uint64_t h = std::uint64_t(key.x);
        h = h * 0x9E3779B97F4A7C15ull ^ std::uint64_t(key.y);
        h = h * 0x9E3779B97F4A7C15ull ^ std::uint64_t(key.z);
        return std::size_t(h ^ (h >> 29));
    }
};

bool CellOf(const float* corner, CellKey& key) {
    std::int64_t cell[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float value = corner[axis];
        if (!(std::fabs(value) <= kLargestCoordinate)) return false;
        cell[axis] = static_cast<std::int64_t>(std::floor(value / kGridMm));
    }
    key = {cell[0], cell[1], cell[2]};
    return true;
}

}  // namespace

bool DeduplicateVertices(const float* soup, std::size_t floatCount, std::vector<float>& vertices,
                         std::vector<std::uint32_t>& triangles,
                         const std::function<bool(int)>& progress) {
    vertices.clear();
    triangles.clear();
    const std::size_t count = floatCount / 9;
    try {
        std::unordered_map<CellKey, std::uint32_t, CellKeyHash> cells;
        cells.reserve(count / 2 + 3);
        triangles.reserve(count * 3);
        int lastPercent = -1;
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t index[3];
            for (int corner = 0; corner < 3; ++corner) {
                const float* position = soup + i * 9 + corner * 3;
                CellKey key;
                if (!CellOf(position, key)) return false;
                const auto [found, added] =
                    cells.try_emplace(key, static_cast<std::uint32_t>(vertices.size() / 3));
                if (added) {
                    if (vertices.size() / 3 >= kMostItems) return false;
                    vertices.insert(vertices.end(), position, position + 3);
                }
                index[corner] = found->second;
            }
            if (index[0] != index[1] && index[1] != index[2] && index[0] != index[2]) {
                if (triangles.size() / 3 >= kMostItems) return false;
                triangles.insert(triangles.end(), index, index + 3);
            }
            const int percent = static_cast<int>(float(i + 1) / float(count) * 100.0f);
            if (percent > lastPercent) {
                lastPercent = percent;
                if (progress && !progress(percent)) return false;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
