/*
 * Turns raw layer records into the forms a search can query: integer Clipper paths per layer, a
 * unit normal per facet and an edge-to-facet map per layer. ComputeNormals has to run before
 * BuildEdgeFacets, which copies the normals' z values to choose between facets that share an edge.
 * Paths and normals are made at once in parallel loops where each iteration writes only its own
 * slot. An edge map is made on its first lookup instead, behind a once flag, so that several
 * threads can ask at the same time.
 */
#include "autopoints/SliceRecords.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/HugePages.h"

namespace JovSupport {
namespace {

// Far inside Clipper's range (about 4.6e18), with room for offsets and
// hexagons around the point.
constexpr double kMaxClipperCoordinate = 1e15;

// The check comes before the cast because converting a NaN, an infinity or a far too large double
// to an integer is undefined. On false, out keeps its old value.
bool ToClipper(double value, ClipperLib::cInt& out) {
    if (!std::isfinite(value) || std::fabs(value) > kMaxClipperCoordinate) return false;
    out = static_cast<ClipperLib::cInt>(std::trunc(value));
    return true;
}

}  // namespace

std::size_t EdgeKeyHash::operator()(const EdgeKey& k) const {
    // Finds candidates only; the key's exact values decide equality.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (double v : k) {
        std::uint64_t bits;
        const double folded = v + 0.0;  // -0 and 0 are one key
        std::memcpy(&bits, &folded, sizeof bits);
        h = (h ^ bits) * 0x100000001b3ull;
        // Multiplication carries differences only toward the high bits, and round doubles have
        // zeros in their low bits. The shift brings the high bits back down, where a bucket index
        // may be taken from.
        h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
}

void PolygonLayers::BuildPaths(double minX, double minY) {
    // Each thread fills its own slot of a list sized beforehand, so layer order survives the
    // dynamic schedule and no shared vector grows inside the loop.
    std::vector<ClipperLib::Paths> built(layers.size());
    const long count = static_cast<long>(layers.size());
#pragma omp parallel for schedule(dynamic, 4)
    for (long i = 0; i < count; ++i) {
        const PolygonLayer& layer = layers[static_cast<std::size_t>(i)];
        ClipperLib::Paths& list = built[static_cast<std::size_t>(i)];
        list.reserve(layer.polygons.size());
        for (const std::vector<Point2d>& polygon : layer.polygons) {
            ClipperLib::Path path;
            path.reserve(polygon.size());
            for (const Point2d& p : polygon) {
                ClipperLib::IntPoint q;
                // With minX 10, a file x of 1.5 becomes (1.5 + 10) * 10000 = 115000 units.
                if (!ToClipper((p.x + minX) * kClipperUnitsPerMm, q.X) ||
                    !ToClipper((p.y + minY) * kClipperUnitsPerMm, q.Y)) {
                    path.clear();
                    break;
                }
                path.push_back(q);
            }
            list.push_back(std::move(path));
        }
    }
    for (ClipperLib::Paths& list : built) paths.push_back(std::move(list));
}

void SliceMesh::ComputeNormals() {
    // New normals go after those already held, so facet i gets the normal at base + i.
    const std::size_t base = normals.size();
    jov::platform::ReserveOnHugePages(normals, base + facets.size());
    normals.resize(base + facets.size());
    const long count = static_cast<long>(facets.size());
#pragma omp parallel for schedule(static, 4096)
    for (long i = 0; i < count; ++i) {
        const std::vector<Point3d>& f = facets[static_cast<std::size_t>(i)];
        Point3d normal;
        if (f.size() >= 3) {
            const Point3d& a = f[0];
            const Point3d u{f[1].x - a.x, f[1].y - a.y, f[1].z - a.z};
            const Point3d v{f[2].x - a.x, f[2].y - a.y, f[2].z - a.z};
            const Point3d n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            if (length != 0.0) normal = {n.x / length, n.y / length, n.z / length};
        }
        normals[base + static_cast<std::size_t>(i)] = normal;
    }
    // This pass is serial because it inserts into a std::map, which threads cannot write together.
    for (std::size_t i = 0; i < facets.size(); ++i) {
        const Point3d& normal = normals[base + i];
        // The comparison is exact, so a slightly tilted facet does not count as flat. A facet
        // without three corners has a zero normal and never reaches the read of its first corner
        // below.
        if (normal.x == 0.0 && normal.y == 0.0 && normal.z == -1.0) {
            // Centre height of the 0.1 mm slice that holds z.
            const double z = facets[i][0].z;
            // For z = 1.23 this is round(12.8) - 1 = 12, and h becomes 1.25, the middle of 1.2 to
            // 1.3. For z = 0.02 the slice is 0 and h is 0.05, which the test below leaves out.
            const double slice = std::round((z - 0.05) * 10 + 1) - 1;
            const double h = std::round((slice * 0.1 + 0.05) * 100) / 100;
            if (h > 0.05) downFacingHeights[static_cast<int>(i)] = h;
        }
    }
}

Point3d SliceMesh::NormalOf(int facet) const {
    if (facet < 0 || static_cast<std::size_t>(facet) >= normals.size()) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, nan};
    }
    return normals[facet];
}

void SegmentLayers::BuildEdgeFacets(const std::vector<Point3d>& normals) {
    normalZ_.resize(normals.size());
    for (std::size_t i = 0; i < normals.size(); ++i) normalZ_[i] = normals[i].z;
    mapped_ = layers.size();
    edgeFacets_.assign(mapped_, EdgeFacetMap());
    // A once flag cannot be reset, so a new array is needed for the maps to be made again. No
    // lookup may run during this call.
    made_ = std::make_unique<std::once_flag[]>(mapped_);
}

const EdgeFacetMap& SegmentLayers::EdgeFacets(int layer) const {
    const std::size_t i = static_cast<std::size_t>(layer);
    // One thread fills the map while others asking for the same layer wait; other layers have
    // their own flags and are not held up.
    std::call_once(made_[i], [&] {
        const auto valid = [&](int f) {
            return f >= 0 && static_cast<std::size_t>(f) < normalZ_.size();
        };
        EdgeFacetMap& map = edgeFacets_[i];
        map.reserve(layers[i].size() * 2);
        for (const SliceSegment& s : layers[i]) {
            if (s.x1 == s.x2 && s.y1 == s.y2) continue;
            if (!valid(s.facet)) continue;
            const EdgeKey key1{s.x1, s.y1, s.x2, s.y2};
            const EdgeKey key2{s.x2, s.y2, s.x1, s.y1};
            // Both directions are always written together, so looking up one is enough. If facets
            // with normal z 0.2 and then -0.7 share an edge, the second replaces the first in both
            // entries.
            auto found = map.find(key1);
            if (found == map.end()) {
                map.emplace(key1, s.facet);
                map[key2] = s.facet;
                continue;
            }
            if (normalZ_[found->second] > normalZ_[s.facet]) {
                found->second = s.facet;
                map[key2] = s.facet;
            }
        }
    });
    return edgeFacets_[i];
}

int SegmentLayers::EdgeFacet(int layer, const EdgeKey& key) const {
    if (layer < 0 || static_cast<std::size_t>(layer) >= mapped_) return 0;
    const EdgeFacetMap& map = EdgeFacets(layer);
    const auto found = map.find(key);
    return found == map.end() ? 0 : found->second;
}

}  // namespace JovSupport
