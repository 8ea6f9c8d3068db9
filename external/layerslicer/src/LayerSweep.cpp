#include "LayerSweep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "ParallelFor.h"
#include "platform/HugePages.h"
#include "platform/RawVector.h"

namespace layerslicer {
namespace {

// Large arrays are first touched by the threads that fill them.
template <class T>
using Array = jov::platform::RawVector<T>;

// The lowest and highest corner of a finite facet.
struct FacetSpan {
    float zMin, zMax;
};

struct Segment {
    int start, end, facet;
};

// std::round without the library call: halves away from zero, the sign of
// zero kept, numbers of 2^52 and more (and those not finite) as they are.
double RoundHalfAway(double x) {
    if (!(std::fabs(x) < 4503599627370496.0)) return x;
    double t = static_cast<double>(static_cast<std::int64_t>(x));
    const double rest = x - t;  // exact
    if (rest >= 0.5)
        t += 1.0;
    else if (rest <= -0.5)
        t -= 1.0;
    return std::copysign(t, x);
}

// The nine corner values of a facet.
bool Finite(const float* f) {
    for (int k = 0; k < 9; ++k)
        if (!std::isfinite(f[k])) return false;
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

// The finite facets each layer cuts, in facet order: those whose lowest
// corner lies below the layer's height and whose highest at or above it.
struct LayerFacets {
    std::vector<std::size_t> starts;  // layer i: entries starts[i] to starts[i + 1]
    Array<int> facets;
    std::span<const int> Of(long layer) const {
        return {facets.data() + starts[layer], facets.data() + starts[layer + 1]};
    }
};

// One thread's table of a layer's points by position, open addressed, at
// most half full, kept from layer to layer with the chaining lists.
struct Scratch {
    std::vector<int> points;  // a point index of the layer, -1: empty
    std::size_t mask = 0;
    int shift = 0;
    std::vector<Segment> segments;
    std::vector<int> firstOut, nextOut;
    std::vector<char> used;
    std::vector<int> contourPoints, contourFacets;  // the contour being chained

    // Room for the cuts of the given number of facets: two each.
    void Reset(std::size_t facets) {
        std::size_t slots = 16;
        int bits = 4;
        while (slots < 4 * facets) {
            slots *= 2;
            ++bits;
        }
        points.assign(slots, -1);
        mask = slots - 1;
        shift = 64 - bits;
        segments.clear();
    }
    std::size_t PointSlot(double x, double y) const {
        std::uint64_t a, b;
        __builtin_memcpy(&a, &x, sizeof a);
        __builtin_memcpy(&b, &y, sizeof b);
        const std::uint64_t h = (a ^ (b * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> shift);
    }
};

// Facets a block of the parallel passes.
constexpr std::size_t kBlock = 16384;

class Sweeper {
  public:
    Sweeper(const float* corners, std::size_t count, double thickness, WorkerPool& pool)
        : corners_(corners), count_(count), thickness_(thickness), pool_(pool) {}

    bool Run(SliceResult& result, std::string& error, const LayerProgress& progress) {
        result = SliceResult{};
        double zTop = 0;
        if (!Prepare(result, zTop, error)) return false;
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
        return CutLayers(cut, result, error, progress);
    }

  private:
    const float* Corners(std::size_t facet) const { return corners_ + 9 * facet; }

    // Per block of facets: its finite facets, the first smallest corner x
    // and y among them and their highest corner z.
    struct BlockSums {
        std::size_t finite = 0;
        double minX = std::numeric_limits<double>::max();
        double minY = std::numeric_limits<double>::max();
        double top = 0;
    };

    // The minima over the finite facets (a facet that is never cut sets no
    // offset either), their highest corner, and the finite facets in order
    // with their heights.
    bool Prepare(SliceResult& result, double& zTop, std::string& error) {
        const std::size_t blockSize = std::max(kBlock, (count_ + 255) / 256);
        const std::size_t blocks = (count_ + blockSize - 1) / blockSize;
        std::vector<BlockSums> sums(blocks);
        jov::platform::ReserveOnHugePages(spans_, count_);
        spans_.resize(count_);
        pool_.ForBlocks(count_, blockSize, [&](std::size_t begin, std::size_t end, int) {
            BlockSums& s = sums[begin / blockSize];
            for (std::size_t i = begin; i < end; ++i) {
                const float* f = Corners(i);
                if (!Finite(f)) continue;
                ++s.finite;
                for (int k = 0; k < 3; ++k) {
                    const double x = f[3 * k], y = f[3 * k + 1];
                    if (x < s.minX) s.minX = x;
                    if (y < s.minY) s.minY = y;
                }
                spans_[i] = {std::min({f[2], f[5], f[8]}), std::max({f[2], f[5], f[8]})};
                s.top = std::max(s.top, static_cast<double>(spans_[i].zMax));
            }
        });
        // In block order, so that the first of equal minima wins as in one pass.
        std::vector<std::size_t> firstKept(blocks + 1, 0);
        result.minX = std::numeric_limits<double>::max();
        result.minY = std::numeric_limits<double>::max();
        for (std::size_t b = 0; b < blocks; ++b) {
            if (sums[b].minX < result.minX) result.minX = sums[b].minX;
            if (sums[b].minY < result.minY) result.minY = sums[b].minY;
            zTop = std::max(zTop, sums[b].top);
            firstKept[b + 1] = firstKept[b] + sums[b].finite;
        }
        const std::size_t kept = firstKept[blocks];
        if (kept > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            error = "model has too many facets";
            return false;
        }
        if (kept == count_) return true;
        // Facets with a corner not finite are left out; the others keep their order.
        Array<FacetSpan> spans;
        jov::platform::ReserveOnHugePages(spans, kept);
        jov::platform::ReserveOnHugePages(facetIndex_, kept);
        spans.resize(kept);
        facetIndex_.resize(kept);
        pool_.ForBlocks(count_, blockSize, [&](std::size_t begin, std::size_t end, int) {
            std::size_t w = firstKept[begin / blockSize];
            for (std::size_t i = begin; i < end; ++i) {
                if (!Finite(Corners(i))) continue;
                spans[w] = spans_[i];
                facetIndex_[w] = static_cast<int>(i);
                ++w;
            }
        });
        spans_.swap(spans);
        return true;
    }

    // The STL index of finite facet w: itself when every facet is finite.
    int FacetOf(std::size_t w) const {
        return facetIndex_.empty() ? static_cast<int>(w) : facetIndex_[w];
    }

    double Height(long layer) const {
        return thickness_ * static_cast<double>(layer) + thickness_ * 0.5;
    }

    // The layers a facet meets: from the first whose height lies above its
    // lowest corner up to the last at or below its highest.
    std::pair<long, long> LayerRange(const FacetSpan& w, long layerCount) const {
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

    // Counted per block of facets and layer, then filled block by block:
    // each layer's list is in facet order on any pool.
    LayerFacets FacetsPerLayer(long layerCount) const {
        LayerFacets out;
        const std::size_t layers = static_cast<std::size_t>(layerCount);
        const std::size_t n = spans_.size();
        out.starts.assign(layers + 1, 0);
        if (n == 0 || layers == 0) return out;
        std::size_t blocks =
            std::min<std::size_t>(64, 4 * static_cast<std::size_t>(pool_.Threads()));
        blocks = std::min(blocks, std::max<std::size_t>(1, (std::size_t{1} << 20) / layers));
        blocks = std::min(blocks, (n + 1023) / 1024);
        const std::size_t size = (n + blocks - 1) / blocks;
        blocks = (n + size - 1) / size;
        Array<std::pair<int, int>> ranges(n);
        std::vector<std::size_t> at(blocks * layers, 0);
        pool_.ForBlocks(n, size, [&](std::size_t begin, std::size_t end, int) {
            std::size_t* count = at.data() + begin / size * layers;
            for (std::size_t f = begin; f < end; ++f) {
                const auto [first, last] = LayerRange(spans_[f], layerCount);
                ranges[f] = {static_cast<int>(first), static_cast<int>(last)};
                for (long i = first; i < last; ++i) ++count[i];
            }
        });
        std::size_t total = 0;
        for (std::size_t i = 0; i < layers; ++i) {
            out.starts[i] = total;
            for (std::size_t b = 0; b < blocks; ++b) {
                const std::size_t count = at[b * layers + i];
                at[b * layers + i] = total;
                total += count;
            }
        }
        out.starts[layers] = total;
        out.facets.resize(total);
        pool_.ForBlocks(n, size, [&](std::size_t begin, std::size_t end, int) {
            std::size_t* next = at.data() + begin / size * layers;
            for (std::size_t f = begin; f < end; ++f)
                for (int i = ranges[f].first; i < ranges[f].second; ++i)
                    out.facets[next[i]++] = static_cast<int>(f);
        });
        return out;
    }

    // Layers are independent and cut on the whole pool; progress hears them
    // in order on the calling thread, which reports between its own layers
    // and at the end.
    bool CutLayers(const LayerFacets& cut, SliceResult& result, std::string& error,
                   const LayerProgress& progress) {
        const long layerCount = static_cast<long>(result.layers.size());
        std::vector<Scratch> scratch(static_cast<std::size_t>(pool_.Threads()));
        std::vector<std::atomic<bool>> done(static_cast<std::size_t>(progress ? layerCount : 0));
        std::atomic<bool> stop{false};
        long reported = 0;
        const auto report = [&] {
            while (!stop.load(std::memory_order_relaxed) && reported < layerCount &&
                   done[static_cast<std::size_t>(reported)].load(std::memory_order_acquire)) {
                ++reported;
                if (!progress(static_cast<double>(reported) / static_cast<double>(layerCount)))
                    stop = true;
            }
        };
        pool_.For(0, layerCount, [&](long i, int worker) {
            if (stop.load(std::memory_order_relaxed)) return;
            CutLayer(cut.Of(i), Height(i), result.minX, result.minY,
                     scratch[static_cast<std::size_t>(worker)],
                     result.layers[static_cast<std::size_t>(i)]);
            if (!progress) return;
            done[static_cast<std::size_t>(i)].store(true, std::memory_order_release);
            if (worker == 0) report();
        });
        if (progress) report();
        if (stop) {
            error = "stopped";
            return false;
        }
        return true;
    }

    // The cut point of the edge from corner a below h to corner b at or
    // above it, merged with an equal point of another edge. Both facets of
    // an edge compute it from the same corners alike, so they share it.
    static int CutPoint(const double* a, const double* b, double h, double minX, double minY,
                        Scratch& scratch, SliceLayer& layer) {
        const double t = (h - a[2]) / (b[2] - a[2]);
        // Rounded to 1e-6 mm, far below the search's 1e-4 mm units, so the
        // texts stay short; points that round alike are one point.
        const double x = RoundHalfAway(((a[0] + (b[0] - a[0]) * t) - minX) * 1e6) / 1e6 + 0.0;
        const double y = RoundHalfAway(((a[1] + (b[1] - a[1]) * t) - minY) * 1e6) / 1e6 + 0.0;
        for (std::size_t at = scratch.PointSlot(x, y);; at = (at + 1) & scratch.mask) {
            const int point = scratch.points[at];
            if (point < 0) {
                scratch.points[at] = static_cast<int>(layer.xs.size());
                layer.xs.push_back(x);
                layer.ys.push_back(y);
                return scratch.points[at];
            }
            if (layer.xs[point] == x && layer.ys[point] == y) return point;
        }
    }

    void CutLayer(std::span<const int> active, double h, double minX, double minY, Scratch& scratch,
                  SliceLayer& layer) const {
        scratch.Reset(active.size());
        // About one point a cut facet on a closed mesh.
        layer.xs.reserve(active.size());
        layer.ys.reserve(active.size());
        for (int f : active) {
            const int facet = FacetOf(static_cast<std::size_t>(f));
            const float* c = Corners(static_cast<std::size_t>(facet));
            // -0 folded into 0, as equal corners are one.
            double v[3][3];
            bool below[3];
            for (int k = 0; k < 3; ++k) {
                for (int j = 0; j < 3; ++j) v[k][j] = c[3 * k + j] + 0.0f;
                below[k] = v[k][2] < h;
            }
            if (below[0] == below[1] && below[1] == below[2]) continue;
            int start = -1, end = -1;
            for (int k = 0; k < 3; ++k) {
                const int a = k, b = (k + 1) % 3;
                const bool ba = below[a], bb = below[b];
                if (ba == bb) continue;
                // Walking the facet's winding, the cut leaves the edge that goes
                // down and arrives at the edge that goes up: material on the left.
                if (!ba && bb)
                    start = CutPoint(v[b], v[a], h, minX, minY, scratch, layer);
                else
                    end = CutPoint(v[a], v[b], h, minX, minY, scratch, layer);
            }
            if (start != end) scratch.segments.push_back({start, end, facet});
        }
        Chain(scratch, layer);
        OrientByNesting(layer);
    }

    static void Chain(Scratch& scratch, SliceLayer& layer) {
        const std::vector<Segment>& segments = scratch.segments;
        std::vector<int>& firstOut = scratch.firstOut;
        std::vector<int>& nextOut = scratch.nextOut;
        std::vector<char>& used = scratch.used;
        firstOut.assign(layer.xs.size(), -1);
        nextOut.assign(segments.size(), -1);
        for (std::size_t s = segments.size(); s-- > 0;) {
            nextOut[s] = firstOut[segments[s].start];
            firstOut[segments[s].start] = static_cast<int>(s);
        }
        used.assign(segments.size(), 0);
        for (std::size_t s0 = 0; s0 < segments.size(); ++s0) {
            if (used[s0]) continue;
            std::vector<int>& points = scratch.contourPoints;
            std::vector<int>& facets = scratch.contourFacets;
            points.clear();
            facets.clear();
            const int origin = segments[s0].start;
            int current = static_cast<int>(s0);
            bool closed = false;
            while (true) {
                used[current] = 1;
                points.push_back(segments[current].start);
                facets.push_back(segments[current].facet);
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
            if (closed && points.size() >= 3) {
                SliceContour& contour = layer.contours.emplace_back();
                contour.points.assign(points.begin(), points.end());
                contour.facets.assign(facets.begin(), facets.end());
            }
        }
    }

    const float* const corners_;
    const std::size_t count_;
    const double thickness_;
    WorkerPool& pool_;
    Array<FacetSpan> spans_;  // of each finite facet
    Array<int> facetIndex_;   // STL index of each finite facet, empty when all are
};

}  // namespace

bool SliceCorners(const float* corners, std::size_t facetCount, double thickness, WorkerPool& pool,
                  SliceResult& result, std::string& error, const LayerProgress& progress) {
    Sweeper sweeper(facetCount > 0 ? corners : nullptr, facetCount, thickness, pool);
    return sweeper.Run(result, error, progress);
}

bool SliceFacets(const std::vector<Facet>& facets, double thickness, SliceResult& result,
                 std::string& error, const LayerProgress& progress) {
    static_assert(sizeof(Facet) == 9 * sizeof(float), "facets are packed corners");
    WorkerPool pool;
    return SliceCorners(facets.empty() ? nullptr : facets.front().data(), facets.size(), thickness,
                        pool, result, error, progress);
}

}  // namespace layerslicer
