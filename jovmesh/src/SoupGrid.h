#pragma once
// The keys that weld the corners of a float soup: the grid cell of
// buildFromSoup and the key of a corner's bit patterns.
#include <cstdint>
#include <cstring>

namespace jovmesh {

inline std::uint32_t floatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

/// The key of the exact bit patterns of a position.
inline std::uint64_t bitKey(float x, float y, float z) {
    return std::uint64_t(floatBits(z)) * 118081u + std::uint64_t(floatBits(y)) * 110881u +
           std::uint64_t(floatBits(x)) * 108881u;
}

/// Cell index trunc(q) clamped to 0..last; q not above 0 or not a number gives 0.
template <typename T>
std::uint32_t clampCell(T q, std::uint32_t last) {
    if (!(q > T(0))) return 0;
    if (q >= T(last)) return last;
    return static_cast<std::uint32_t>(q);
}

/// The 101^3 grid of buildFromSoup over a soup whose smallest coordinates
/// are lo and whose extent is size (both as floats), computed in float.
class FloatGrid {
  public:
    FloatGrid(const float lo[3], const float size[3]) {
        for (int a = 0; a < 3; ++a) {
            lo_[a] = lo[a];
            cell_[a] = size[a] / 100.0f;
        }
    }
    std::uint32_t operator()(float x, float y, float z) const {
        const float c[3] = {x, y, z};
        std::uint32_t idx[3];
        for (int a = 0; a < 3; ++a)
            idx[a] = c[a] > lo_[a] ? clampCell((c[a] - lo_[a]) / cell_[a], 100) : 0;
        return (idx[0] * 101 + idx[1]) * 101 + idx[2];
    }

  private:
    float lo_[3], cell_[3];
};

}  // namespace jovmesh
