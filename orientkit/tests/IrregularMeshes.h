#pragma once
// Irregular generated models for the sameness tests and the benchmarks: a
// sphere whose radius varies from corner to corner by a fixed hash (a closed
// mesh, most of its points off the hull), and a pile of tilted boxes.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "testing/MeshFixtures.h"

namespace jov::orient::test {

/// A number in [-1, 1] fixed by (i, j, seed).
inline double HashNoise(std::uint32_t i, std::uint32_t j, std::uint32_t seed) {
    std::uint64_t h = (static_cast<std::uint64_t>(i) << 32 | j) ^ (0x9E3779B97F4A7C15ull * seed);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 52) - 1.0;
}

/// A UV sphere of about `triangles` triangles, radius r +- amplitude * r.
inline jov::testing::Soup NoisySphere(float r, std::size_t triangles, double amplitude = 0.1,
                                      std::uint32_t seed = 7) {
    int stacks = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(triangles) / 4.0))) + 1;
    if (stacks < 3) stacks = 3;
    const int slices = 2 * stacks;
    auto point = [&](int i, int j, float out[3]) {
        const int wrapped = j == 0 || j == stacks ? 0 : i % slices;
        const double radius =
            r * (1.0 + amplitude * HashNoise(static_cast<std::uint32_t>(wrapped),
                                             static_cast<std::uint32_t>(j), seed));
        const double theta = 3.141592653589793 * j / stacks;
        const double phi = 2 * 3.141592653589793 * wrapped / slices;
        out[0] = static_cast<float>(radius * std::sin(theta) * std::cos(phi));
        out[1] = static_cast<float>(radius * std::sin(theta) * std::sin(phi));
        out[2] = static_cast<float>(radius * std::cos(theta));
        if (j == 0 || j == stacks) out[0] = out[1] = 0;
    };
    jov::testing::Soup s;
    s.corners.reserve(static_cast<std::size_t>(2 * slices * (stacks - 1)) * 9);
    for (int j = 0; j < stacks; ++j)
        for (int i = 0; i < slices; ++i) {
            float a[3], b[3], c[3], d[3];
            point(i, j, a);
            point(i, j + 1, b);
            point(i + 1, j + 1, c);
            point(i + 1, j, d);
            if (j != 0) s.AddTriangle(a, b, d);
            if (j != stacks - 1) s.AddTriangle(b, c, d);
        }
    return s;
}

/// count boxes of 12 triangles each, tilted and spread by the hash.
inline jov::testing::Soup TiltedBoxes(int count, std::uint32_t seed = 3) {
    jov::testing::Soup all;
    all.corners.reserve(static_cast<std::size_t>(count) * 108);
    for (int k = 0; k < count; ++k) {
        const auto u = static_cast<std::uint32_t>(k);
        const float size = static_cast<float>(2 + 1.5 * HashNoise(u, 0, seed));
        jov::testing::Soup box = jov::testing::Box(0, 0, 0, size, size * 0.7f, size * 0.4f);
        box.Transform(static_cast<float>(3 * HashNoise(u, 1, seed)),
                      static_cast<float>(3 * HashNoise(u, 2, seed)),
                      static_cast<float>(3 * HashNoise(u, 3, seed)),
                      static_cast<float>(40 * HashNoise(u, 4, seed)),
                      static_cast<float>(30 * HashNoise(u, 5, seed)),
                      static_cast<float>(20 * HashNoise(u, 6, seed)));
        all.Append(box);
    }
    return all;
}

}  // namespace jov::orient::test
