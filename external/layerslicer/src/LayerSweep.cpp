#include "LayerSweep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <span>
#include <unordered_map>

#include "ParallelFor.h"
#include "platform/HugePages.h"

namespace layerslicer {
namespace {

struct VertexKey {
    float x, y, z;
    bool operator==(const VertexKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct VertexKeyHash {
    std::size_t operator()(const VertexKey& k) const {
        // Only finds candidates; equality above decides.
        std::uint64_t h = 1469598103934665603ull;
        for (float f : {k.x, k.y, k.z}) {
            std::uint32_t bits;
            static_assert(sizeof bits == sizeof f);
            __builtin_memcpy(&bits, &f, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
        return static_cast<std::size_t>(h);
    }
};

struct PointKeyHash {
    std::size_t operator()(const std::pair<double, double>& p) const {
        std::uint64_t a, b;
        __builtin_memcpy(&a, &p.first, sizeof a);
        __builtin_memcpy(&b, &p.second, sizeof b);
        return static_cast<std::size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull));
    }
};

struct WeldedFacet {
    int v[3];
    float zMin, zMax;
};

struct Vertex {
    double x, y, z;
};

struct Segment {
    int start, end, facet;
};

bool Finite(const Facet& f) {
    for (float c : f)
        if (!std::isfinite(c)) return false;
    return true;
}

double SignedArea(const SliceLayer& layer, const std::vector<int>& pts) {
    double twice = 0;
    const std::size_t n = pts.size();
    for (std::size_t i = 0; i < n; ++i) {
        const int a = pts[i], b = pts[(i + 1) % n];
        twice += layer.xs[a] * layer.ys[b] - layer.xs[b] * layer.ys[a];
    }
    return twice * 0.5;
}

// Crossing-number test; a point on the boundary may go either way.
bool Contains(const SliceLayer& layer, const std::vector<int>& pts, double x, double y) {
    bool inside = false;
    const std::size_t n = pts.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = layer.xs[pts[i]], yi = layer.ys[pts[i]];
        const double xj = layer.xs[pts[j]], yj = layer.ys[pts[j]];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

void Reverse(SliceContour& c) {
    const std::size_t n = c.points.size();
    std::vector<int> points(n), facets(n);
    for (std::size_t j = 0; j < n; ++j) {
        points[j] = c.points[n - 1 - j];
        facets[j] = c.facets[(2 * n - 2 - j) % n];
    }
    c.points.swap(points);
    c.facets.swap(facets);
}

// Solid at even nesting depth, wound counter-clockwise; holes clockwise.
void OrientByNesting(SliceLayer& layer) {
    struct Box {
        double x0, y0, x1, y1;
    };
    const std::size_t count = layer.contours.size();
    std::vector<Box> boxes(count);
    std::vector<double> areas(count);
    for (std::size_t i = 0; i < count; ++i) {
        Box b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
              -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        for (int p : layer.contours[i].points) {
            b.x0 = std::min(b.x0, layer.xs[p]);
            b.y0 = std::min(b.y0, layer.ys[p]);
            b.x1 = std::max(b.x1, layer.xs[p]);
            b.y1 = std::max(b.y1, layer.ys[p]);
        }
        boxes[i] = b;
        areas[i] = SignedArea(layer, layer.contours[i].points);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const int probe = layer.contours[i].points.front();
        const double x = layer.xs[probe], y = layer.ys[probe];
        int depth = 0;
        for (std::size_t j = 0; j < count; ++j) {
            if (j == i) continue;
            const Box& b = boxes[j];
            if (x < b.x0 || x > b.x1 || y < b.y0 || y > b.y1) continue;
            if (Contains(layer, layer.contours[j].points, x, y)) ++depth;
        }
        SliceContour& c = layer.contours[i];
        c.solid = depth % 2 == 0;
        if ((c.solid && areas[i] < 0) || (!c.solid && areas[i] > 0)) Reverse(c);
    }
}

// The welded facets each layer cuts, in facet order: those whose lowest
// corner lies below the layer's height and whose highest at or above it.
struct LayerFacets {
    std::vector<std::size_t> starts;  // layer i: entries starts[i] to starts[i + 1]
    std::vector<int> facets;
    std::span<const int> Of(long layer) const {
        return {facets.data() + starts[layer], facets.data() + starts[layer + 1]};
    }
};

// One thread's maps for cutting a layer.
struct Scratch {
    std::unordered_map<std::uint64_t, int> edgePoints;
    std::unordered_map<std::pair<double, double>, int, PointKeyHash> points;
    std::vector<Segment> segments;
};

class Sweeper {
  public:
    Sweeper(const std::vector<Facet>& facets, double thickness)
        : facets_(facets), thickness_(thickness) {}

    bool Run(SliceResult& result, std::string& error, const LayerProgress& progress) {
        result = SliceResult{};
        ComputeMinima(result);
        Weld();
        const double zTop = TopZ();
        long layerCount = 0;
        if (zTop > 0) {
            const double layers = std::ceil(zTop / thickness_);
            if (!(layers <= static_cast<double>(kMaxLayers))) {
                error = "model needs more than " + std::to_string(kMaxLayers) + " layers";
                return false;
            }
            layerCount = static_cast<long>(layers);
        }
        result.layers.resize(static_cast<std::size_t>(layerCount));
        const LayerFacets cut = FacetsPerLayer(layerCount);
        // Layers are independent: each block of them is cut in parallel, and
        // progress (on the calling thread) hears every layer of a block in
        // order once the block is done.
        constexpr long kBlock = 64;
        for (long first = 0; first < layerCount; first += kBlock) {
            const long last = std::min(layerCount, first + kBlock);
            ParallelFor(first, last, [&](long i) {
                Scratch scratch;
                CutLayer(cut.Of(i), Height(i), result.minX, result.minY, scratch, result.layers[i]);
            });
            for (long i = first; i < last; ++i) {
                if (progress &&
                    !progress(static_cast<double>(i + 1) / static_cast<double>(layerCount))) {
                    error = "stopped";
                    return false;
                }
            }
        }
        return true;
    }

  private:
    void ComputeMinima(SliceResult& result) {
        double minX = std::numeric_limits<double>::max();
        double minY = std::numeric_limits<double>::max();
        for (const Facet& f : facets_) {
            // A facet that is never cut sets no offset either.
            if (!Finite(f)) continue;
            for (int k = 0; k < 3; ++k) {
                const double x = f[3 * k], y = f[3 * k + 1];
                if (x < minX) minX = x;
                if (y < minY) minY = y;
            }
        }
        result.minX = minX;
        result.minY = minY;
    }

    // Corners with equal coordinates become one vertex, numbered in the order
    // of their first appearance. An open-addressed table of vertex indices,
    // doubled whenever it is half full.
    void Weld() {
        jov::platform::ReserveOnHugePages(welded_, facets_.size());
        jov::platform::ReserveOnHugePages(facetIndex_, facets_.size());
        jov::platform::ReserveOnHugePages(vertices_, facets_.size() / 2 + 3);
        std::size_t slots = 16;
        while (slots < facets_.size()) slots *= 2;
        std::vector<int> table;
        jov::platform::ReserveOnHugePages(table, slots);
        table.assign(slots, -1);
        const auto slotOf = [&](const VertexKey& key) {
            return (VertexKeyHash{}(key)*0x9E3779B97F4A7C15ull >> 20) & (table.size() - 1);
        };
        const auto sameAs = [&](const VertexKey& key, int v) {
            const Vertex& p = vertices_[static_cast<std::size_t>(v)];
            return p.x == key.x && p.y == key.y && p.z == key.z;
        };
        for (std::size_t i = 0; i < facets_.size(); ++i) {
            const Facet& f = facets_[i];
            if (!Finite(f)) continue;
            WeldedFacet w;
            for (int k = 0; k < 3; ++k) {
                // +0.0f folds -0 into 0, which compare equal anyway.
                const VertexKey key{f[3 * k] + 0.0f, f[3 * k + 1] + 0.0f, f[3 * k + 2] + 0.0f};
                std::size_t at = slotOf(key);
                while (table[at] >= 0 && !sameAs(key, table[at]))
                    at = (at + 1) & (table.size() - 1);
                if (table[at] < 0) {
                    table[at] = static_cast<int>(vertices_.size());
                    vertices_.push_back({key.x, key.y, key.z});
                    if (2 * vertices_.size() > table.size()) Regrow(table, slotOf);
                    w.v[k] = static_cast<int>(vertices_.size()) - 1;
                } else {
                    w.v[k] = table[at];
                }
            }
            w.zMin = std::min({f[2], f[5], f[8]});
            w.zMax = std::max({f[2], f[5], f[8]});
            welded_.push_back(w);
            facetIndex_.push_back(static_cast<int>(i));
        }
    }

    template <class SlotOf>
    void Regrow(std::vector<int>& table, const SlotOf& slotOf) const {
        std::vector<int> grown;
        jov::platform::ReserveOnHugePages(grown, 2 * table.size());
        grown.assign(2 * table.size(), -1);
        table.swap(grown);
        for (const int v : grown) {
            if (v < 0) continue;
            const Vertex& p = vertices_[static_cast<std::size_t>(v)];
            const VertexKey key{static_cast<float>(p.x), static_cast<float>(p.y),
                                static_cast<float>(p.z)};
            std::size_t at = slotOf(key);
            while (table[at] >= 0) at = (at + 1) & (table.size() - 1);
            table[at] = v;
        }
    }

    double Height(long layer) const {
        return thickness_ * static_cast<double>(layer) + thickness_ * 0.5;
    }

    // The layers a facet meets: from the first whose height lies above its
    // lowest corner up to the last at or below its highest.
    std::pair<long, long> LayerRange(const WeldedFacet& w, long layerCount) const {
        // Clamped as a double: a corner far below the plate has no long.
        const double guess = std::floor(w.zMin / thickness_) - 1;
        long first = guess <= 0                                 ? 0
                     : guess >= static_cast<double>(layerCount) ? layerCount
                                                                : static_cast<long>(guess);
        while (first < layerCount && !(w.zMin < Height(first))) ++first;
        long end = first;
        while (end < layerCount && !(w.zMax < Height(end))) ++end;
        return {first, end};
    }

    LayerFacets FacetsPerLayer(long layerCount) const {
        LayerFacets out;
        out.starts.assign(static_cast<std::size_t>(layerCount) + 1, 0);
        std::vector<std::pair<long, long>> ranges(welded_.size());
        for (std::size_t f = 0; f < welded_.size(); ++f) {
            ranges[f] = LayerRange(welded_[f], layerCount);
            for (long i = ranges[f].first; i < ranges[f].second; ++i) ++out.starts[i + 1];
        }
        for (long i = 0; i < layerCount; ++i) out.starts[i + 1] += out.starts[i];
        out.facets.resize(out.starts.back());
        std::vector<std::size_t> next(out.starts.begin(), out.starts.end() - 1);
        for (std::size_t f = 0; f < welded_.size(); ++f)
            for (long i = ranges[f].first; i < ranges[f].second; ++i)
                out.facets[next[i]++] = static_cast<int>(f);
        return out;
    }

    double TopZ() const {
        double top = 0;
        for (const WeldedFacet& w : welded_) top = std::max(top, static_cast<double>(w.zMax));
        return top;
    }

    // The cut point of the welded edge from a vertex below h to one at or
    // above it, computed once per edge and layer, and merged with an equal
    // point of another edge.
    int CutPoint(int below, int above, double h, double minX, double minY, Scratch& scratch,
                 SliceLayer& layer) const {
        const std::uint64_t key = (static_cast<std::uint64_t>(std::min(below, above)) << 32) |
                                  static_cast<std::uint32_t>(std::max(below, above));
        auto found = scratch.edgePoints.find(key);
        if (found != scratch.edgePoints.end()) return found->second;
        const Vertex& a = vertices_[below];
        const Vertex& b = vertices_[above];
        const double t = (h - a.z) / (b.z - a.z);
        // Rounded to 1e-6 mm, far below the search's 1e-4 mm units, so the
        // texts stay short; points that round alike are one point.
        const double x = std::round(((a.x + (b.x - a.x) * t) - minX) * 1e6) / 1e6 + 0.0;
        const double y = std::round(((a.y + (b.y - a.y) * t) - minY) * 1e6) / 1e6 + 0.0;
        auto [it, added] = scratch.points.try_emplace({x, y}, static_cast<int>(layer.xs.size()));
        if (added) {
            layer.xs.push_back(x);
            layer.ys.push_back(y);
        }
        scratch.edgePoints.emplace(key, it->second);
        return it->second;
    }

    void CutLayer(std::span<const int> active, double h, double minX, double minY, Scratch& scratch,
                  SliceLayer& layer) const {
        scratch.edgePoints.clear();
        scratch.points.clear();
        scratch.segments.clear();
        for (int f : active) {
            const WeldedFacet& w = welded_[f];
            bool below[3];
            for (int k = 0; k < 3; ++k) below[k] = vertices_[w.v[k]].z < h;
            if (below[0] == below[1] && below[1] == below[2]) continue;
            int start = -1, end = -1;
            for (int k = 0; k < 3; ++k) {
                const int a = w.v[k], b = w.v[(k + 1) % 3];
                const bool ba = below[k], bb = below[(k + 1) % 3];
                if (ba == bb) continue;
                // Walking the facet's winding, the cut leaves the edge that goes
                // down and arrives at the edge that goes up: material on the left.
                if (!ba && bb)
                    start = CutPoint(b, a, h, minX, minY, scratch, layer);
                else
                    end = CutPoint(a, b, h, minX, minY, scratch, layer);
            }
            if (start != end) scratch.segments.push_back({start, end, facetIndex_[f]});
        }
        Chain(scratch.segments, layer);
        OrientByNesting(layer);
    }

    static void Chain(const std::vector<Segment>& segments, SliceLayer& layer) {
        const std::size_t pointCount = layer.xs.size();
        std::vector<int> firstOut(pointCount, -1), nextOut(segments.size(), -1);
        for (std::size_t s = segments.size(); s-- > 0;) {
            nextOut[s] = firstOut[segments[s].start];
            firstOut[segments[s].start] = static_cast<int>(s);
        }
        std::vector<char> used(segments.size(), 0);
        for (std::size_t s0 = 0; s0 < segments.size(); ++s0) {
            if (used[s0]) continue;
            SliceContour contour;
            const int origin = segments[s0].start;
            int current = static_cast<int>(s0);
            bool closed = false;
            while (true) {
                used[current] = 1;
                contour.points.push_back(segments[current].start);
                contour.facets.push_back(segments[current].facet);
                const int node = segments[current].end;
                if (node == origin) {
                    closed = true;
                    break;
                }
                int following = -1;
                for (int e = firstOut[node]; e != -1; e = nextOut[e]) {
                    if (!used[e]) {
                        following = e;
                        break;
                    }
                }
                if (following < 0) break;
                current = following;
            }
            if (closed && contour.points.size() >= 3) layer.contours.push_back(std::move(contour));
        }
    }

    const std::vector<Facet>& facets_;
    const double thickness_;
    std::vector<Vertex> vertices_;
    std::vector<WeldedFacet> welded_;
    std::vector<int> facetIndex_;  // STL index of each welded facet
};

}  // namespace

bool SliceFacets(const std::vector<Facet>& facets, double thickness, SliceResult& result,
                 std::string& error, const LayerProgress& progress) {
    Sweeper sweeper(facets, thickness);
    return sweeper.Run(result, error, progress);
}

}  // namespace layerslicer
