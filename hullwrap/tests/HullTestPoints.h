#pragma once
// Point clouds shared by the hull tests, from a fixed hash so that every run
// sees the same points.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "testing/MeshFixtures.h"

namespace hulltest {

/// A value in [0, 1) from the hash of i and seed.
inline double Noise(std::uint64_t i, std::uint64_t seed) {
    std::uint64_t h = i * 0x9E3779B97F4A7C15ull ^ seed;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53);
}

/// The soup's corners as doubles.
inline std::vector<double> SoupCorners(const jov::testing::Soup& soup) {
    return {soup.corners.begin(), soup.corners.end()};
}

/// n integer points of a lattice of steps a side: many repeats and many
/// exactly coplanar and collinear ones.
inline std::vector<double> Lattice(std::size_t n, int steps) {
    std::vector<double> p;
    for (std::size_t i = 0; i < n; ++i)
        for (std::uint64_t k = 0; k < 3; ++k) p.push_back(std::floor(Noise(3 * i + k, 11) * steps));
    return p;
}

/// n points in a ball of radius 20 about the origin.
inline std::vector<double> BallPoints(std::size_t n) {
    std::vector<double> p;
    for (std::uint64_t i = 0; p.size() < 3 * n; ++i) {
        const double x = 2 * Noise(3 * i, 9) - 1, y = 2 * Noise(3 * i + 1, 9) - 1,
                     z = 2 * Noise(3 * i + 2, 9) - 1;
        if (x * x + y * y + z * z <= 1) p.insert(p.end(), {x * 20, y * 20, z * 20});
    }
    return p;
}

}  // namespace hulltest
