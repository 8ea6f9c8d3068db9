#pragma once
// A model shaped like a real scan: a bumpy closed surface of about the given
// number of triangles with the faults scans bring: holes where facets are
// missing, slivers (needle and zero-area facets), facets wound the wrong way,
// and fins on existing edges that make them non-manifold. The same facets on
// every run.
#include <cstddef>
#include <cstdint>

#include "testing/MeshFixtures.h"

namespace jov::bench {

inline jov::testing::Soup ScanLike(float radius, std::size_t triangles) {
    using jov::testing::Soup;
    const Soup sphere = jov::testing::PortableSphereWithTriangles(radius, triangles);
    // Bumps from the corner's position alone, so shared corners stay shared.
    const auto bump = [radius](const float* p) {
        const float x = p[0] / radius, y = p[1] / radius, z = p[2] / radius;
        const float f = 1.0f + 0.04f * jov::testing::PortableSin(7 * x + 3 * y) *
                                   jov::testing::PortableCos(5 * z - 2 * x);
        return f;
    };
    Soup scan;
    scan.corners.reserve(sphere.corners.size() + sphere.corners.size() / 50);
    std::uint32_t state = 12345u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (std::size_t t = 0; t < sphere.TriangleCount(); ++t) {
        float c[3][3];
        for (int k = 0; k < 3; ++k) {
            const float* p = &sphere.corners[9 * t + 3 * k];
            const float f = bump(p);
            for (int a = 0; a < 3; ++a) c[k][a] = p[a] * f;
        }
        const std::uint32_t roll = next() % 1000;
        if (roll < 3) continue;  // a hole
        if (roll < 6) {          // wound the wrong way
            scan.AddTriangle(c[0], c[2], c[1]);
            continue;
        }
        scan.AddTriangle(c[0], c[1], c[2]);
        if (roll < 9) {  // a zero-area sliver on an edge
            const float m[3] = {(c[0][0] + c[1][0]) / 2, (c[0][1] + c[1][1]) / 2,
                                (c[0][2] + c[1][2]) / 2};
            scan.AddTriangle(c[0], m, c[1]);
        } else if (roll < 11) {  // a fin: a third facet on an edge
            const float tip[3] = {c[2][0] * 1.01f, c[2][1] * 1.01f, c[2][2] * 1.01f};
            scan.AddTriangle(c[1], c[0], tip);
        }
    }
    return scan;
}

}  // namespace jov::bench
