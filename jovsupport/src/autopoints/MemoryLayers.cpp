/*
 * Turns slicer layers held as flat arrays into polygon, segment and mesh records. The offset
 * tables are checked first; then each layer is filled in parallel from its own range of contours
 * and points into a slot made beforehand. Mesh corners go from float to shortest decimal text to
 * double, through a cache per thread, because the mesh file gives those doubles and not the
 * widened floats.
 */
#include "autopoints/MemoryLayers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "autopoints/LayerSvgReaders.h"
#include "platform/HugePages.h"

namespace JovSupport {
namespace {

// Each table holds starts plus one closing entry, so item i covers [i] up to but not including [i
// + 1]. With three contours, {0, 1, 3} gives contour 0 to layer 0 and contours 1 and 2 to layer 1.
// PolygonsOfLayer subtracts neighbouring entries as unsigned numbers, so a falling pair would wrap
// to a huge count.
bool OffsetsFit(const LayerSlicerLayers& l) {
    if (l.layerCount > 0 && !l.layerContours) return false;
    if (l.contourCount > 0 && (!l.contourPoints || !l.contourSolid)) return false;
    if (l.facetCount > 0 && !l.corners) return false;
    if (l.layerCount == 0) return l.contourCount == 0;
    if (l.layerContours[0] != 0 || l.layerContours[l.layerCount] != l.contourCount) return false;
    for (uint64_t i = 0; i < l.layerCount; ++i)
        if (l.layerContours[i] > l.layerContours[i + 1]) return false;
    if (l.contourCount == 0) return true;
    if (l.contourPoints[0] != 0) return false;
    for (uint64_t c = 0; c < l.contourCount; ++c)
        if (l.contourPoints[c] > l.contourPoints[c + 1]) return false;
    // Null point arrays pass only when the last offset says there are no points.
    return l.contourPoints[l.contourCount] == 0 || (l.points && l.edgeFacets);
}

// A vertex the polygons and segments readers take: both numbers finite.
bool Finite(const double* xy) {
    return std::isfinite(xy[0]) && std::isfinite(xy[1]);
}

// The two outputs drop bad input separately: a non-finite vertex removes the whole polygon but
// only the edges that touch it. In a four-point contour with vertex 2 bad, no polygon is stored,
// edges 1 and 2 are skipped, and edges 0 and 3 remain.
void PolygonsOfLayer(const LayerSlicerLayers& l, uint64_t i, PolygonLayer& layer,
                     std::vector<SliceSegment>& segments) {
    segments.reserve(segments.size() + (l.contourPoints[l.layerContours[i + 1]] -
                                        l.contourPoints[l.layerContours[i]]));
    layer.polygons.reserve(l.layerContours[i + 1] - l.layerContours[i]);
    layer.kinds.reserve(l.layerContours[i + 1] - l.layerContours[i]);
    for (uint64_t c = l.layerContours[i]; c < l.layerContours[i + 1]; ++c) {
        const uint64_t first = l.contourPoints[c];
        const uint64_t n = l.contourPoints[c + 1] - first;
        const double* xy = l.points + 2 * first;
        bool whole = true;
        for (uint64_t k = 0; k < n && whole; ++k) whole = Finite(xy + 2 * k);
        // polygons and kinds grow together, so one index serves both. An empty contour counts as
        // whole and gives an empty polygon.
        if (whole) {
            std::vector<Point2d>& polygon = layer.polygons.emplace_back();
            polygon.reserve(n);
            for (uint64_t k = 0; k < n; ++k) polygon.push_back({xy[2 * k], xy[2 * k + 1]});
            layer.kinds.emplace_back(l.contourSolid[c] ? "W" : "B");
        }
        // The modulo closes the ring, so four points give four edges. With n at 0 the body does
        // not run, so there is no modulo by zero.
        for (uint64_t k = 0; k < n; ++k) {
            const double* a = xy + 2 * k;
            const double* b = xy + 2 * ((k + 1) % n);
            if (!Finite(a) || !Finite(b)) continue;
            segments.push_back({a[0], a[1], b[0], b[1], l.edgeFacets[first + k]});
        }
    }
}

// MeshFileValue for the corners of one thread's facets: neighbouring facets
// share corners, so each corner, and each value, is converted once while it
// stays in the cache.
class MeshValueCache {
  public:
    MeshValueCache() : entries_(kSize), corners_(kCornerSize) {}
    // The three values of a corner; false when the reader refuses one.
    bool Corner(const float* corner, double* value) {
        std::uint32_t bits[3];
        std::memcpy(bits, corner, sizeof bits);
        const std::uint32_t h =
            (bits[0] * 0x9E3779B1u) ^ (bits[1] * 0x85EBCA77u) ^ (bits[2] * 0xC2B2AE3Du);
        CornerEntry& e = corners_[h >> (32 - kCornerBits)];
        // Keys are compared as bits, which keeps 0 and -0 apart and lets a NaN match itself. The
        // filled flag is needed because all-zero bits are a real key, the corner at the origin.
        if (!e.filled || e.bits[0] != bits[0] || e.bits[1] != bits[1] || e.bits[2] != bits[2]) {
            e.ok = Value(corner[0], e.value[0]) && Value(corner[1], e.value[1]) &&
                   Value(corner[2], e.value[2]);
            std::memcpy(e.bits, bits, sizeof bits);
            e.filled = true;
        }
        std::memcpy(value, e.value, sizeof e.value);
        return e.ok;
    }
    bool Value(float corner, double& value) {
        std::uint32_t bits;
        std::memcpy(&bits, &corner, sizeof bits);
        // The product wraps at 32 bits and its top 13 bits pick the slot, so the index stays below
        // kSize.
        Entry& e = entries_[(bits * 2654435761u) >> (32 - kBits)];
        if (!e.filled || e.bits != bits) {
            e.ok = MeshFileValue(corner, e.value);
            e.bits = bits;
            e.filled = true;
        }
        value = e.value;
        return e.ok;
    }

  private:
    static constexpr int kBits = 13;
    static constexpr std::size_t kSize = std::size_t{1} << kBits;
    struct Entry {
        std::uint32_t bits = 0;
        bool filled = false;
        bool ok = false;
        double value = 0;
    };
    std::vector<Entry> entries_;
    static constexpr int kCornerBits = 12;
    static constexpr std::size_t kCornerSize = std::size_t{1} << kCornerBits;
    struct CornerEntry {
        std::uint32_t bits[3] = {};
        bool filled = false;
        bool ok = false;
        double value[3] = {};
    };
    std::vector<CornerEntry> corners_;
};

// The number of a float's shortest text without the reader, where that is
// exact: with at most 2^53 as its digits and a power of ten of at most 22
// both are doubles, so one rounded product or quotient is the nearest double
// to the text, as the reader gives. False for any other text.
bool ShortValue(const char* p, const char* end, double& value) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const bool negative = p < end && *p == '-';
    if (negative) ++p;
    std::uint64_t digits = 0;
    int count = 0, exponent = 0;
    bool point = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        // At most 18 digits, leading zeros included, keeps the sum within 64 bits. Letters, as in
        // "inf" or "nan", also end here.
        if (*p < '0' || *p > '9' || ++count > 18) return false;
        digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        if (point) --exponent;
    }
    if (count == 0) return false;
    if (p < end) {
        ++p;
        const bool down = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+')) ++p;
        int e = 0;
        if (p == end) return false;
        for (; p < end; ++p) {
            // Testing e before it grows keeps it far from int overflow.
            if (*p < '0' || *p > '9' || e > 1000) return false;
            e = e * 10 + (*p - '0');
        }
        exponent += down ? -e : e;
    }
    if (digits > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
    const double magnitude = exponent < 0 ? static_cast<double>(digits) / kPowers[-exponent]
                                          : static_cast<double>(digits) * kPowers[exponent];
    value = negative ? -magnitude : magnitude;
    return true;
}

}  // namespace

// 0.1f becomes the text "0.1" and then the double nearest 0.1, not 0.10000000149. Texts that
// ShortValue declines, such as "3.4028235e+38" with its exponent of 31, go to ReadNumber.
bool MeshFileValue(float corner, double& value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, corner);
    if (ec != std::errc()) return false;
    return ShortValue(text, end, value) || ReadNumber(std::string_view(text, end - text), value);
}

bool ReadMemoryContours(const LayerSlicerLayers& l, PolygonLayers& polygons,
                        SegmentLayers& segments) {
    if (!OffsetsFit(l)) return false;
    // New layers go behind those already present. Both vectors are resized before the loop, since
    // growing them inside it would move layers that other threads are filling.
    const std::size_t layerBase = polygons.layers.size();
    const std::size_t segmentBase = segments.layers.size();
    polygons.layers.resize(layerBase + l.layerCount);
    segments.layers.resize(segmentBase + l.layerCount);
    const long layerCount = static_cast<long>(l.layerCount);
#pragma omp parallel for schedule(dynamic, 16)
    for (long i = 0; i < layerCount; ++i)
        PolygonsOfLayer(l, static_cast<uint64_t>(i),
                        polygons.layers[layerBase + static_cast<std::size_t>(i)],
                        segments.layers[segmentBase + static_cast<std::size_t>(i)]);
    return true;
}

void ReadMemoryMesh(const float* corners, uint64_t facetCount, SliceMesh& mesh) {
    const std::size_t facetBase = mesh.facets.size();
    jov::platform::ReserveOnHugePages(mesh.facets, facetBase + facetCount);
    mesh.facets.resize(facetBase + facetCount);
    const long count = static_cast<long>(facetCount);
#pragma omp parallel
    {
        // Declared inside the parallel region, so each thread has its own cache and lookups need
        // no lock.
        MeshValueCache cache;
#pragma omp for schedule(dynamic, 2048)
        for (long f = 0; f < count; ++f) {
            // A facet with a corner the file reader refuses has no corners.
            const float* c = corners + 9 * f;
            double v[9];
            bool whole = true;
            for (int k = 0; k < 3 && whole; ++k) whole = cache.Corner(c + 3 * k, v + 3 * k);
            // The slot stays in place but empty, so later facets keep their index.
            if (!whole) continue;
            std::vector<Point3d>& facet = mesh.facets[facetBase + static_cast<std::size_t>(f)];
            facet = {{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}};
        }
    }
}

// Contours come first because only they can fail, which leaves the mesh untouched on false.
bool ReadMemoryLayers(const LayerSlicerLayers& l, PolygonLayers& polygons, SliceMesh& mesh,
                      SegmentLayers& segments) {
    if (!ReadMemoryContours(l, polygons, segments)) return false;
    ReadMemoryMesh(l.corners, l.facetCount, mesh);
    return true;
}

}  // namespace JovSupport
