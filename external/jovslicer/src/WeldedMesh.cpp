/*
 * Turns a flat array of triangle corners, nine doubles to a triangle, into shared vertices and the
 * facets that index them. The corners of each finite triangle are looked up by exact coordinates
 * in a hash map, so equal corners share one vertex, numbered by first appearance. The bounds and
 * the top are gathered in the same pass.
 */
#include "WeldedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace jovslicer {
namespace {

struct Key {
    double x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::uint64_t h = 1469598103934665603ull;
        for (double d : {k.x, k.y, k.z}) {
            std::uint64_t bits;
            // Hashing the bits needs equal keys to have equal bits. Weld sees to that: it drops
            // NaN and folds -0 into 0 before it builds a key.
            std::memcpy(&bits, &d, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
            h ^= h >> 29;
        }
        return static_cast<std::size_t>(h);
    }
};

}  // namespace

WeldedMesh Weld(const double* corners, std::int64_t triangleCount) {
    WeldedMesh mesh;
    std::unordered_map<Key, int, KeyHash> index;
    index.reserve(static_cast<std::size_t>(triangleCount) / 2 + 16);
    mesh.facets.reserve(static_cast<std::size_t>(triangleCount));
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double zTop = 0;
    for (std::int64_t t = 0; t < triangleCount; ++t) {
        const double* c = corners + 9 * t;
        bool finite = true;
        for (int k = 0; k < 9; ++k) finite = finite && std::isfinite(c[k]);
        // Dropped before any of its corners becomes a vertex or touches the bounds.
        if (!finite) continue;
        Facet f;
        for (int k = 0; k < 3; ++k) {
            // + 0.0 folds -0 into 0, which compare equal anyway.
            const Key key{c[3 * k] + 0.0, c[3 * k + 1] + 0.0, c[3 * k + 2] + 0.0};
            auto [it, added] = index.try_emplace(key, static_cast<int>(mesh.vertices.size()));
            if (added) mesh.vertices.push_back({key.x, key.y, key.z});
            f.v[k] = it->second;
            minX = std::min(minX, key.x);
            minY = std::min(minY, key.y);
        }
        f.zMin = std::min({c[2], c[5], c[8]});
        f.zMax = std::max({c[2], c[5], c[8]});
        zTop = std::max(zTop, f.zMax);
        mesh.facets.push_back(f);
    }
    // With no facet kept, minX and minY are still infinite, so the mesh stays at its default 0.
    if (!mesh.facets.empty()) {
        mesh.minX = minX;
        mesh.minY = minY;
    }
    mesh.zTop = zTop;
    return mesh;
}

}  // namespace jovslicer
