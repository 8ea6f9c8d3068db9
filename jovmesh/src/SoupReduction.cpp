// The random reduction of a plain soup on flat arrays. Incidence lists are
// one array sorted by (facet, corner) per vertex; a merged vertex chains the
// runs of the vertices merged into it. Every test of a collapse counts or
// looks for any entry, so the order of the runs in a chain does not matter.
// The frozen facets are found block by block ahead of the collapses, which
// stop once enough facets are gone: blocks past that point are never made.
#include "SoupReduction.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CornerWeld.h"
#include "LargeBuffers.h"
#include "MeshGeometry.h"
#include "MeshReduction.h"
#include "ParallelLoops.h"
#include "ReductionLoops.h"
#include "SoupGrid.h"

namespace jovmesh {
namespace {

/// Storage that is left unwritten until the threads that use it first write
/// it, so its pages are cleared on all of them.
template <typename T>
class RawArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    explicit RawArray(std::size_t n)
        : data_(static_cast<T*>(::operator new(std::max<std::size_t>(n, 1) * sizeof(T)))) {
        adviseHugePages(data_, n * sizeof(T));
    }
    ~RawArray() { ::operator delete(data_); }
    RawArray(const RawArray&) = delete;
    RawArray& operator=(const RawArray&) = delete;
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

  private:
    T* data_;
};

constexpr std::size_t kBlock = 4096;  ///< facets per block of frozen flags
constexpr int kGroupBits = 8;
constexpr std::size_t kGroups = std::size_t(1) << kGroupBits;
constexpr std::int32_t kNone = -1;

/// The start of share i of count items split into parts shares.
std::size_t Share(std::size_t count, std::size_t parts, std::size_t i) {
    return count * i / parts;
}

bool Distinct(const std::int32_t* id) {
    return id[0] != id[1] && id[1] != id[2] && id[0] != id[2];
}

/// Entries of the incidence array: facet << 2 | corner.
std::int32_t FacetOf(std::uint32_t entry) {
    return static_cast<std::int32_t>(entry >> 2);
}
int CornerOf(std::uint32_t entry) {
    return int(entry & 3u);
}

/// A facet normal: facetNormal's components are floats, kept in half the
/// room and given back exactly.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic in float");
struct FloatNormal {
    float x, y, z;
    FloatNormal() = default;
    explicit FloatNormal(const Vec3d& n) : x(float(n.x)), y(float(n.y)), z(float(n.z)) {}
    Vec3d Double() const { return {x, y, z}; }
};

/// A barrier whose waiters sleep: on a busy machine a spinning team holds
/// back the very thread it waits for.
class SleepingBarrier {
  public:
    /// Every thread of the team sets the same size before its first wait.
    void SetTeam(int team) { team_.store(team, std::memory_order_relaxed); }
    void Wait() {
        const int phase = phase_.load(std::memory_order_acquire);
        if (arrived_.fetch_add(1, std::memory_order_acq_rel) + 1 ==
            team_.load(std::memory_order_relaxed)) {
            arrived_.store(0, std::memory_order_relaxed);
            phase_.store(phase + 1, std::memory_order_release);
            phase_.notify_all();
            return;
        }
        while (phase_.load(std::memory_order_acquire) == phase)
            phase_.wait(phase, std::memory_order_acquire);
    }

  private:
    std::atomic<int> team_{1};
    std::atomic<int> arrived_{0};
    std::atomic<int> phase_{0};
};

class SoupReducer {
  public:
    SoupReducer(std::size_t n, const float* coords, int threads)
        : n_(n),
          coords_(coords),
          threads_(std::size_t(threads)),
          ids_(3 * n),
          firstOf_(3 * n),
          group_(3 * n),
          records_(3 * n),
          original_(3 * n),
          current_(3 * n),
          deleted_(n),
          frozen_(n),
          normals_(n),
          neighbours_(3 * n),
          entries_(3 * n),
          position_(9 * n),
          vertexNormals_(3 * n),
          offsets_(3 * n + 1),
          cursor_(3 * n),
          head_(3 * n),
          tail_(3 * n),
          next_(3 * n),
          size_(3 * n),
          chunkSums_(threads_ + 1, 0),
          keptSums_(threads_ + 1, 0),
          vertexBounds_(threads_ + 1, 0),
          rangeValences_(threads_ * threads_, 0),
          extent_(6 * threads_, 0.0f),
          histogram_(kGroups * threads_, 0),
          ready_(n / kBlock + 1) {
        for (std::atomic<int>& state : ready_) state.store(0, std::memory_order_relaxed);
    }

    /// Builds, reduces and exports on one team.
    void Run(double ratio, const std::function<void()>& built);
    /// The exported positions; returns their triangle count.
    std::size_t TakeOut(std::unique_ptr<float[]>& out) {
        out = std::move(out_);
        return outCount_;
    }

  private:
    /// The weld of buildFromSoup: corners equal in grid cell and bit key
    /// share a vertex, numbered in the order of their first corner, whose
    /// position it takes. The corners are split by key into groups welded
    /// apart.
    void Weld(std::size_t team, std::size_t t);
    /// Facets, incidence, normals, neighbours: thread t of team.
    void Build(std::size_t team, std::size_t t);
    /// The sweeps and the output's allocation, on one thread.
    void Reduce(double ratio);
    /// The first sweep of the edges, the frozen flags made ahead of it.
    void FirstSweep(std::uint64_t target, std::uint64_t& removed, std::uint64_t& swept,
                    std::vector<std::int32_t>& ring, std::vector<Vec3d>& ringNormals);
    /// A further sweep from the edges of the live facets as they are now.
    void Sweep(std::uint64_t target, std::uint64_t& removed, std::uint64_t& swept);
    /// Makes unclaimed blocks of frozen flags until none is left or stop_.
    void MakeBlocks(std::vector<std::int32_t>& ring, std::vector<Vec3d>& ringNormals);
    void MakeBlock(std::size_t block, std::vector<std::int32_t>& ring,
                   std::vector<Vec3d>& ringNormals);
    /// Clears the pages of the next unclaimed piece of the output; false
    /// when there is none.
    bool ClearOutputPiece();
    /// No more blocks: wakes the threads that wait for the sweep.
    void StopBlocks() {
        stop_ = true;
        sweptBlock_.fetch_add(blocks_ + 1, std::memory_order_release);
        sweptBlock_.notify_all();
    }
    /// Thread t's share of the live facets' positions.
    void Export(std::size_t team, std::size_t t);

    /// A live facet at a vertex: its corner there and the corners before
    /// and after it.
    struct LiveCorner {
        std::int32_t facet;
        int corner;
        std::int32_t before, after;
    };
    void Gather(std::int32_t vertex, std::vector<LiveCorner>& out) const;
    bool TryCollapse(std::int32_t keep, std::int32_t remove);
    /// Whether putting target in place of the corners' vertex tilts a facet.
    bool Tilts(std::int32_t target, const std::vector<LiveCorner>& corners) const;
    /// A boundary or non-manifold fan: its neighbours do not cancel out.
    static bool OnBoundary(const std::vector<LiveCorner>& corners);
    void Collapses(const std::int32_t* v, std::uint64_t target, std::uint64_t& removed,
                   std::uint64_t& swept);

    void FreezeBlock(std::size_t block, std::vector<std::int32_t>& ring,
                     std::vector<Vec3d>& ringNormals);
    bool Bent(std::int32_t p) const;
    bool Feature(std::int32_t p, std::vector<std::int32_t>& ring,
                 std::vector<Vec3d>& ringNormals) const;

    std::size_t n_;
    const float* coords_;
    std::size_t vertexCount_ = 0;
    std::size_t threads_;
    std::size_t facetCount_ = 0;

    struct Record {
        std::uint64_t key;
        std::uint32_t cell;
        std::uint32_t corner;
    };
    RawArray<std::int32_t> ids_;       ///< vertex of every corner
    RawArray<std::uint32_t> firstOf_;  ///< first corner equal to every corner
    RawArray<std::uint8_t> group_;     ///< of every corner
    RawArray<Record> records_;         ///< the corners of every group, ascending
    RawArray<std::int32_t> original_;  ///< 3 per facet, as built
    /// 3 per facet, relabelled by the collapses; kNone first once deleted
    RawArray<std::int32_t> current_;
    RawArray<std::uint8_t> deleted_;
    RawArray<std::uint8_t> frozen_;
    RawArray<FloatNormal> normals_;      ///< of the facets as built
    RawArray<std::int32_t> neighbours_;  ///< 3 per facet
    RawArray<std::uint32_t> entries_;
    RawArray<float> position_;  ///< 3 per vertex
    RawArray<Vec3d> vertexNormals_;
    RawArray<std::uint32_t> offsets_;
    RawArray<std::uint32_t> cursor_;
    RawArray<std::int32_t> head_;  ///< first run of a vertex's chain, kNone when merged away
    RawArray<std::int32_t> tail_;
    RawArray<std::int32_t> next_;   ///< run after this vertex's run in its chain
    RawArray<std::uint32_t> size_;  ///< entries in the chain
    std::vector<std::size_t> chunkSums_;
    std::vector<std::size_t> keptSums_;       ///< kept triangles per chunk
    std::vector<std::size_t> vertexBounds_;   ///< the threads' ranges of vertices
    std::vector<std::size_t> rangeValences_;  ///< per thread: entries per range
    std::vector<float> extent_;               ///< per thread: lowest, then highest x, y, z
    std::vector<std::size_t> histogram_;      ///< per thread: corners of every group
    std::atomic<std::size_t> nextGroup_{0};
    SleepingBarrier barrier_;

    std::size_t blocks_ = 0;
    std::vector<std::atomic<int>> ready_;  ///< per block: 1 made, 2 failed
    std::atomic<std::size_t> nextBlock_{0};
    std::atomic<bool> stop_{false}, failed_{false};
    std::atomic<std::size_t> sweptBlock_{0};  ///< the block the sweep is at
    std::uint64_t removed_ = 0;
    std::vector<LiveCorner> keepCorners_, removeCorners_;
    std::unique_ptr<float[]> out_, spare_;
    std::size_t outCount_ = 0;
    std::size_t outCapacity_ = 0;           ///< triangles
    std::atomic<float*> cleared_{nullptr};  ///< the output while its pages are cleared
    std::atomic<std::size_t> nextPiece_{0};
};

void SoupReducer::Weld(std::size_t team, std::size_t t) {
    const std::size_t corners = 3 * n_;
    const std::size_t cBegin = Share(corners, team, t), cEnd = Share(corners, team, t + 1);
    // Equal corners have equal keys: the key alone picks the group.
    const auto groupOf = [&](std::size_t c) {
        const float* p = coords_ + 3 * c;
        const std::uint64_t h = bitKey(p[0], p[1], p[2]) * 0x9E3779B97F4A7C15ull;
        return std::uint8_t(h >> (64 - kGroupBits));
    };
    // The extent: per chunk, then the chunks in order by the same strict
    // tests, so the first of equal extremes wins as in one pass. The groups
    // do not depend on it and are counted in the same reading of the chunk.
    {
        float lo[3] = {1000000.0f, 1000000.0f, 1000000.0f};
        float hi[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
        std::size_t* histogram = &histogram_[kGroups * t];
        for (std::size_t g = 0; g < kGroups; ++g) histogram[g] = 0;
        for (std::size_t c = cBegin; c < cEnd; ++c) {
            for (int a = 0; a < 3; ++a) {
                const float v = coords_[3 * c + a];
                if (v < lo[a]) lo[a] = v;
                if (v > hi[a]) hi[a] = v;
            }
            const std::uint8_t g = groupOf(c);
            group_[c] = g;
            ++histogram[g];
        }
        for (int a = 0; a < 3; ++a) {
            extent_[6 * t + a] = lo[a];
            extent_[6 * t + 3 + a] = hi[a];
        }
    }
    barrier_.Wait();
    float lo[3] = {1000000.0f, 1000000.0f, 1000000.0f};
    float hi[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
    for (std::size_t c = 0; c < team; ++c)
        for (int a = 0; a < 3; ++a) {
            if (extent_[6 * c + a] < lo[a]) lo[a] = extent_[6 * c + a];
            if (extent_[6 * c + 3 + a] > hi[a]) hi[a] = extent_[6 * c + 3 + a];
        }
    float size[3];
    for (int a = 0; a < 3; ++a) size[a] = std::max(0.0f, float(hi[a] - lo[a]));
    // Stable scatter: every group lists its corners ascending.
    std::size_t groupStart[kGroups + 1], at[kGroups];
    {
        std::size_t next = 0;
        for (std::size_t g = 0; g < kGroups; ++g) {
            groupStart[g] = next;
            for (std::size_t c = 0; c < team; ++c) {
                if (c == t) at[g] = next;
                next += histogram_[kGroups * c + g];
            }
        }
        groupStart[kGroups] = next;
    }
#if defined(__SSE2__)
    // The grid's cells with the three axes in the lanes of one vector: the
    // same float steps, one division for all three.
    const __m128 lo4 = _mm_setr_ps(lo[0], lo[1], lo[2], 0.0f);
    const __m128 cell4 = _mm_setr_ps(size[0] / 100.0f, size[1] / 100.0f, size[2] / 100.0f, 1.0f);
    const auto cellOf = [&](const float* p) {
        const __m128 v = _mm_setr_ps(p[0], p[1], p[2], 0.0f);
        const __m128 q = _mm_div_ps(_mm_sub_ps(v, lo4), cell4);
        const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(v, lo4), _mm_cmpgt_ps(q, _mm_setzero_ps()));
        const __m128i last = _mm_castps_si128(_mm_cmpge_ps(q, _mm_set1_ps(100.0f)));
        const __m128i index = _mm_or_si128(_mm_and_si128(last, _mm_set1_epi32(100)),
                                           _mm_andnot_si128(last, _mm_cvttps_epi32(q)));
        const __m128i kept = _mm_and_si128(index, _mm_castps_si128(inside));
        const auto x = std::uint32_t(_mm_cvtsi128_si32(kept));
        const auto y = std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(kept, 1)));
        const auto z = std::uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(kept, 2)));
        return (x * 101 + y) * 101 + z;
    };
#else
    const FloatGrid grid(lo, size);
    const auto cellOf = [&](const float* p) { return grid(p[0], p[1], p[2]); };
#endif
    for (std::size_t c = cBegin; c < cEnd; ++c) {
        const float* p = coords_ + 3 * c;
        records_[at[group_[c]]++] = Record{bitKey(p[0], p[1], p[2]), cellOf(p), std::uint32_t(c)};
    }
    barrier_.Wait();
    {
        struct Slot {
            std::uint64_t key;
            std::uint32_t cell;
            std::uint32_t corner;  // UINT32_MAX for an empty slot
        };
        std::vector<Slot> slots;
        for (std::size_t g = nextGroup_.fetch_add(1); g < kGroups; g = nextGroup_.fetch_add(1)) {
            if (failed_.load(std::memory_order_relaxed)) continue;
            const std::size_t begin = groupStart[g], end = groupStart[g + 1];
            // Room for every corner of the group, which most repeat.
            std::size_t capacity = 16;
            while (capacity < end - begin + 1) capacity <<= 1;
            try {
                slots.assign(capacity, Slot{0, 0, UINT32_MAX});
            } catch (...) {
                failed_ = true;
                continue;
            }
            const std::size_t mask = capacity - 1;
            for (std::size_t i = begin; i < end; ++i) {
                const Record& r = records_[i];
                std::size_t s = weldHash(r.cell, r.key) & mask;
                for (;;) {
                    Slot& slot = slots[s];
                    if (slot.corner == UINT32_MAX) {
                        slot = Slot{r.key, r.cell, r.corner};
                        firstOf_[r.corner] = r.corner;
                        break;
                    }
                    if (slot.key == r.key && slot.cell == r.cell) {
                        firstOf_[r.corner] = slot.corner;
                        break;
                    }
                    s = (s + 1) & mask;
                }
            }
        }
    }
    barrier_.Wait();
    if (failed_.load()) return;
    // Numbering: the new corners of each chunk, then their offsets. The kept
    // triangles of each chunk are counted before the same wait: a triangle's
    // corners have distinct vertices when their first corners differ.
    std::size_t added = 0;
    for (std::size_t c = cBegin; c < cEnd; ++c) added += firstOf_[c] == c;
    chunkSums_[t + 1] = added;
    const std::size_t tBegin = Share(n_, team, t), tEnd = Share(n_, team, t + 1);
    std::size_t kept = 0;
    for (std::size_t i = tBegin; i < tEnd; ++i) {
        const std::uint32_t* f = &firstOf_[3 * i];
        kept += f[0] != f[1] && f[1] != f[2] && f[0] != f[2];
    }
    keptSums_[t + 1] = kept;
    barrier_.Wait();
    std::size_t id = 0, total = 0;
    for (std::size_t c = 0; c < team; ++c) {
        if (c == t) id = total;
        total += chunkSums_[c + 1];
    }
    for (std::size_t c = cBegin; c < cEnd; ++c)
        if (firstOf_[c] == c) {
            ids_[c] = static_cast<std::int32_t>(id);
            std::memcpy(&position_[3 * id], coords_ + 3 * c, 3 * sizeof(float));
            ++id;
        }
    // The valences start at zero before Build counts them on any thread.
    for (std::size_t v = Share(total, team, t), e = Share(total, team, t + 1); v < e; ++v)
        size_[v] = 0;
    if (t == 0) {
        vertexCount_ = total;
        for (std::size_t c = 0; c <= team; ++c) vertexBounds_[c] = Share(total, team, c);
    }
    barrier_.Wait();
    // A repeated corner takes the vertex of its first corner, set above; by
    // the chunks of triangles Build's first loop reads on this thread, so
    // Build needs no wait before it.
    for (std::size_t c = 3 * tBegin; c < 3 * tEnd; ++c)
        if (firstOf_[c] != c) ids_[c] = ids_[firstOf_[c]];
}

void SoupReducer::Build(std::size_t team, std::size_t t) {
    // Until the first wait, ids of this thread's triangles only.
    const std::int32_t* ids = &ids_[0];
    {
        // Facets in soup order, their normals and the vertex valences, also
        // summed per range of vertices.
        const std::size_t tBegin = Share(n_, team, t), tEnd = Share(n_, team, t + 1);
        const std::size_t vBegin = vertexBounds_[t], vEnd = vertexBounds_[t + 1];
        std::size_t facet = 0;
        for (std::size_t c = 0; c < t; ++c) facet += keptSums_[c + 1];
        const std::size_t fBegin = facet;
        std::size_t* valences = &rangeValences_[team * t];
        for (std::size_t r = 0; r < team; ++r) valences[r] = 0;
        const double scale = vertexCount_ > 0 ? double(team) / double(vertexCount_) : 0.0;
        const auto rangeOf = [&](std::size_t v) {
            if (v >= vBegin && v < vEnd) return t;
            std::size_t r = std::min(team - 1, std::size_t(double(v) * scale));
            while (r > 0 && vertexBounds_[r] > v) --r;
            while (r + 1 < team && vertexBounds_[r + 1] <= v) ++r;
            return r;
        };
        for (std::size_t i = tBegin; i < tEnd; ++i) {
            const std::int32_t* id = &ids[3 * i];
            if (!Distinct(id)) continue;
            for (int c = 0; c < 3; ++c) {
                original_[3 * facet + c] = id[c];
                current_[3 * facet + c] = id[c];
                std::atomic_ref<std::uint32_t>(size_[id[c]])
                    .fetch_add(1, std::memory_order_relaxed);
                ++valences[rangeOf(std::size_t(id[c]))];
            }
            const float* a = &position_[3 * std::size_t(id[0])];
            const float* b = &position_[3 * std::size_t(id[1])];
            const float* d = &position_[3 * std::size_t(id[2])];
            normals_[facet] =
                FloatNormal(facetNormal(a[0], a[1], a[2], b[0], b[1], b[2], d[0], d[1], d[2]));
            deleted_[facet] = 0;
            ++facet;
        }
        const std::size_t fEnd = facet;
        if (t == 0) {
            std::size_t total = 0;
            for (std::size_t c = 0; c < team; ++c) total += keptSums_[c + 1];
            facetCount_ = total;
            blocks_ = (total + kBlock - 1) / kBlock;
        }
        barrier_.Wait();
        // Run offsets: the entries of the lower ranges, then the range's own.
        std::size_t at = 0;
        for (std::size_t c = 0; c < team; ++c)
            for (std::size_t r = 0; r < t; ++r) at += rangeValences_[team * c + r];
        for (std::size_t v = vBegin; v < vEnd; ++v) {
            offsets_[v] = static_cast<std::uint32_t>(at);
            cursor_[v] = static_cast<std::uint32_t>(at);
            at += size_[v];
            head_[v] = tail_[v] = static_cast<std::int32_t>(v);
            next_[v] = kNone;
        }
        if (t + 1 == team) offsets_[vertexCount_] = static_cast<std::uint32_t>(at);
        barrier_.Wait();
        for (std::size_t f = fBegin; f < fEnd; ++f)
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t slot =
                    std::atomic_ref<std::uint32_t>(cursor_[original_[3 * f + c]])
                        .fetch_add(1, std::memory_order_relaxed);
                entries_[slot] = static_cast<std::uint32_t>(f << 2) | std::uint32_t(c);
            }
        barrier_.Wait();
        // Every run ascending, as the builders' lists are.
        for (std::size_t v = vBegin; v < vEnd; ++v) {
            std::uint32_t* run = &entries_[offsets_[v]];
            const std::size_t count = offsets_[v + 1] - offsets_[v];
            for (std::size_t i = 1; i < count; ++i) {
                const std::uint32_t e = run[i];
                std::size_t j = i;
                for (; j > 0 && run[j - 1] > e; --j) run[j] = run[j - 1];
                run[j] = e;
            }
        }
        barrier_.Wait();
        // Per facet side the first other facet across it, 0 when there is
        // none; per vertex the normalized sum of its facets' normals.
        for (std::size_t f = fBegin; f < fEnd; ++f)
            for (int k = 0; k < 3; ++k) {
                const std::int32_t a = original_[3 * f + k], b = original_[3 * f + (k + 1) % 3];
                std::int32_t across = 0;
                for (std::uint32_t i = offsets_[a], e = offsets_[a + 1]; i < e; ++i) {
                    const std::int32_t g = FacetOf(entries_[i]);
                    const int corner = CornerOf(entries_[i]);
                    if (std::size_t(g) == f) continue;
                    if (original_[3 * std::size_t(g) + (corner + 2) % 3] == b ||
                        original_[3 * std::size_t(g) + (corner + 1) % 3] == b) {
                        across = g;
                        break;
                    }
                }
                neighbours_[3 * f + k] = across;
            }
        for (std::size_t v = vBegin; v < vEnd; ++v) {
            Vec3d sum;
            for (std::uint32_t i = offsets_[v], e = offsets_[v + 1]; i < e; ++i)
                sum = Add(sum, normals_[FacetOf(entries_[i])].Double());
            vertexNormals_[v] = normalize(sum);
            size_[v] = offsets_[v + 1] - offsets_[v];
        }
    }
}

bool SoupReducer::Bent(std::int32_t p) const {
    // The walk stops after its 15th new facet: later ones do not count.
    std::int32_t marked[32], queue[32];
    int markedCount = 0, queued = 0, head = 0, listed = 0, counter = 0;
    marked[markedCount++] = p;
    queue[queued++] = p;
    const Vec3d np = normals_[p].Double();
    while (head < queued && listed < 10) {
        const std::int32_t f = queue[head++];
        ++listed;
        for (int e = 0; e < 3; ++e) {
            const std::int32_t q = neighbours_[3 * std::size_t(f) + e];
            if (std::find(marked, marked + markedCount, q) != marked + markedCount) continue;
            marked[markedCount++] = q;
            ++counter;
            const float dot = float(Dot(np, normals_[q].Double()));
            if (dot < 0.5f) return true;
            if (dot >= 0.5f) queue[queued++] = q;
            if (counter == 15) return false;
        }
    }
    return false;
}

bool SoupReducer::Feature(std::int32_t p, std::vector<std::int32_t>& ring,
                          std::vector<Vec3d>& ringNormals) const {
    constexpr double kLimit = double(0.6f);
    {
        // Every ring normal within r of a centre c gives any two of them
        // x . y >= |c|^2 - 2 |c| r - r^2: a bound clear of the limit settles
        // it without the sorted ring (repeats only widen r; the margin
        // covers the rounding of both sides).
        const std::int32_t* v = &original_[3 * std::size_t(p)];
        const Vec3d& a = vertexNormals_[v[0]];
        const Vec3d& b = vertexNormals_[v[1]];
        const Vec3d& d = vertexNormals_[v[2]];
        const Vec3d c{(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3};
        double r2 = 0;
        bool nan = false;
        const auto widen = [&](const Vec3d& n) {
            const double dx = n.x - c.x, dy = n.y - c.y, dz = n.z - c.z;
            const double e = dx * dx + dy * dy + dz * dz;
            nan |= e != e;
            r2 = std::max(r2, e);
        };
        for (int k = 0; k < 3; ++k) {
            const std::int32_t centre = v[k];
            widen(vertexNormals_[centre]);
            for (std::uint32_t i = offsets_[centre], e = offsets_[centre + 1]; i < e; ++i) {
                const std::int32_t g = FacetOf(entries_[i]);
                if (g == p) continue;
                const std::int32_t next =
                    original_[3 * std::size_t(g) + (CornerOf(entries_[i]) + 1) % 3];
                if (next != centre) widen(vertexNormals_[next]);
            }
        }
        const double cc = Dot(c, c);
        if (!nan && cc - 2 * std::sqrt(cc) * std::sqrt(r2) - r2 > kLimit + 1e-9) return false;
    }
    ring.clear();
    for (int c = 0; c < 3; ++c) {
        const std::int32_t centre = original_[3 * std::size_t(p) + c];
        ring.push_back(centre);
        for (std::uint32_t i = offsets_[centre], e = offsets_[centre + 1]; i < e; ++i) {
            const std::int32_t g = FacetOf(entries_[i]);
            if (g == p) continue;
            const std::int32_t next =
                original_[3 * std::size_t(g) + (CornerOf(entries_[i]) + 1) % 3];
            if (next != centre) ring.push_back(next);
        }
    }
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const std::int32_t x = ring[i];
        std::size_t j = i;
        for (; j > 0 && ring[j - 1] > x; --j) ring[j] = ring[j - 1];
        ring[j] = x;
    }
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    ringNormals.resize(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) ringNormals[i] = vertexNormals_[ring[i]];
    return hasPairBelow(ringNormals.data(), ringNormals.size(), kLimit);
}

void SoupReducer::FreezeBlock(std::size_t block, std::vector<std::int32_t>& ring,
                              std::vector<Vec3d>& ringNormals) {
    // A block made past the sweep's end is never read: once the sweep stops,
    // the rest of the block is left, so the export waits for no long block.
    constexpr std::size_t kPiece = 256;
    const std::size_t end = std::min(facetCount_, (block + 1) * kBlock);
    for (std::size_t begin = block * kBlock; begin < end; begin += kPiece) {
        if (stop_.load(std::memory_order_relaxed)) return;
        const std::size_t pieceEnd = std::min(end, begin + kPiece);
        for (std::size_t f = begin; f < pieceEnd; ++f) frozen_[f] = Bent(std::int32_t(f));
        for (std::size_t f = begin; f < pieceEnd; ++f)
            if (!frozen_[f]) frozen_[f] = Feature(std::int32_t(f), ring, ringNormals);
    }
}

void SoupReducer::Gather(std::int32_t vertex, std::vector<LiveCorner>& out) const {
    out.clear();
    for (std::int32_t run = head_[vertex]; run != kNone; run = next_[run])
        for (std::uint32_t i = offsets_[run], e = offsets_[run + 1]; i < e; ++i) {
            const std::int32_t f = FacetOf(entries_[i]);
            const std::int32_t* v = &current_[3 * std::size_t(f)];
            if (v[0] == kNone) continue;
            const int k = CornerOf(entries_[i]);
            out.push_back({f, k, v[(k + 2) % 3], v[(k + 1) % 3]});
        }
}

bool SoupReducer::Tilts(std::int32_t target, const std::vector<LiveCorner>& corners) const {
    const float* t = &position_[3 * std::size_t(target)];
#if defined(__SSE2__)
    // Four corners at a time, each lane by the float and double steps of
    // facetNormal and Dot; a short batch repeats its first corner.
    std::int32_t before[4], after[4], facet[4];
    int lanes = 0;
    const auto batch = [&] {
        const auto lane = [&](const std::int32_t* vertex, int a) {
            const float* p = &position_[std::size_t(a)];
            return _mm_setr_ps(p[3 * std::size_t(vertex[0])], p[3 * std::size_t(vertex[1])],
                               p[3 * std::size_t(vertex[2])], p[3 * std::size_t(vertex[3])]);
        };
        const __m128 ux = _mm_sub_ps(_mm_set1_ps(t[0]), lane(before, 0));
        const __m128 uy = _mm_sub_ps(_mm_set1_ps(t[1]), lane(before, 1));
        const __m128 uz = _mm_sub_ps(_mm_set1_ps(t[2]), lane(before, 2));
        const __m128 wx = _mm_sub_ps(lane(after, 0), _mm_set1_ps(t[0]));
        const __m128 wy = _mm_sub_ps(lane(after, 1), _mm_set1_ps(t[1]));
        const __m128 wz = _mm_sub_ps(lane(after, 2), _mm_set1_ps(t[2]));
        __m128 nx = _mm_sub_ps(_mm_mul_ps(uy, wz), _mm_mul_ps(uz, wy));
        __m128 ny = _mm_sub_ps(_mm_mul_ps(uz, wx), _mm_mul_ps(ux, wz));
        __m128 nz = _mm_sub_ps(_mm_mul_ps(ux, wy), _mm_mul_ps(uy, wx));
        const __m128 length = _mm_sqrt_ps(
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, nx), _mm_mul_ps(ny, ny)), _mm_mul_ps(nz, nz)));
        const __m128 some = _mm_cmpgt_ps(length, _mm_setzero_ps());
        nx = _mm_and_ps(some, _mm_div_ps(nx, length));
        ny = _mm_and_ps(some, _mm_div_ps(ny, length));
        nz = _mm_and_ps(some, _mm_div_ps(nz, length));
        const FloatNormal* f[4] = {&normals_[facet[0]], &normals_[facet[1]], &normals_[facet[2]],
                                   &normals_[facet[3]]};
        const __m128 fx = _mm_setr_ps(f[0]->x, f[1]->x, f[2]->x, f[3]->x);
        const __m128 fy = _mm_setr_ps(f[0]->y, f[1]->y, f[2]->y, f[3]->y);
        const __m128 fz = _mm_setr_ps(f[0]->z, f[1]->z, f[2]->z, f[3]->z);
        const __m128d limit = _mm_set1_pd(kRandomTiltLimit);
        const auto below = [&](auto half) {
            const __m128d dot = _mm_add_pd(
                _mm_add_pd(_mm_mul_pd(half(fx), half(nx)), _mm_mul_pd(half(fy), half(ny))),
                _mm_mul_pd(half(fz), half(nz)));
            return _mm_movemask_pd(_mm_cmplt_pd(dot, limit));
        };
        const auto low = [](__m128 v) { return _mm_cvtps_pd(v); };
        const auto high = [](__m128 v) { return _mm_cvtps_pd(_mm_movehl_ps(v, v)); };
        return (below(low) | below(high)) != 0;
    };
    for (const LiveCorner& c : corners) {
        if (c.before == target || c.after == target) continue;
        before[lanes] = c.before;
        after[lanes] = c.after;
        facet[lanes] = c.facet;
        if (++lanes < 4) continue;
        if (batch()) return true;
        lanes = 0;
    }
    if (lanes == 0) return false;
    for (int i = lanes; i < 4; ++i) {
        before[i] = before[0];
        after[i] = after[0];
        facet[i] = facet[0];
    }
    return batch();
#else
    for (const LiveCorner& c : corners) {
        if (c.before == target || c.after == target) continue;
        const float* b = &position_[3 * std::size_t(c.before)];
        const float* a = &position_[3 * std::size_t(c.after)];
        const Vec3d newN = facetNormal(b[0], b[1], b[2], t[0], t[1], t[2], a[0], a[1], a[2]);
        if (Dot(normals_[c.facet].Double(), newN) < kRandomTiltLimit) return true;
    }
    return false;
#endif
}

bool SoupReducer::OnBoundary(const std::vector<LiveCorner>& corners) {
    std::uint32_t acc = 0xFFFFFFFFu;
    for (const LiveCorner& c : corners) acc ^= std::uint32_t(c.before) ^ std::uint32_t(c.after);
    return acc != 0xFFFFFFFFu;
}

bool SoupReducer::TryCollapse(std::int32_t keep, std::int32_t remove) {
    if (keep == remove) return false;
    if (size_[keep] < 3 || size_[remove] < 3) return false;
    // Every test only reads: the cheap ones go first, each on the live
    // corners gathered once.
    Gather(remove, removeCorners_);
    std::int32_t shared[3];
    int sharedCount = 0;
    for (const LiveCorner& c : removeCorners_) {
        if ((c.after == keep) + (c.before == keep) != 1) continue;
        shared[sharedCount++] = c.facet;
        if (sharedCount == 3) break;
    }
    if (sharedCount != 2) return false;
    Gather(keep, keepCorners_);
    if (OnBoundary(keepCorners_) || OnBoundary(removeCorners_)) return false;
    if (Tilts(keep, removeCorners_) || Tilts(remove, keepCorners_)) return false;
    for (const LiveCorner& c : removeCorners_) current_[3 * std::size_t(c.facet) + c.corner] = keep;
    next_[tail_[keep]] = head_[remove];
    tail_[keep] = tail_[remove];
    head_[remove] = kNone;
    size_[keep] += size_[remove];
    size_[remove] = 0;
    float* k = &position_[3 * std::size_t(keep)];
    const float* r = &position_[3 * std::size_t(remove)];
    k[0] = (k[0] + r[0]) / 2;
    k[1] = (k[1] + r[1]) / 2;
    k[2] = (k[2] + r[2]) / 2;
    for (int i = 0; i < 2; ++i) {
        deleted_[shared[i]] = 1;
        current_[3 * std::size_t(shared[i])] = kNone;
    }
    return true;
}

void SoupReducer::Collapses(const std::int32_t* v, std::uint64_t target, std::uint64_t& removed,
                            std::uint64_t& swept) {
    const std::int32_t edges[3][2] = {{v[0], v[1]}, {v[1], v[2]}, {v[2], v[0]}};
    for (const auto& edge : edges) {
        if (edge[0] >= edge[1]) continue;
        if (removed >= target) return;
        if (TryCollapse(edge[0], edge[1])) {
            removed += 2;
            swept += 2;
        }
    }
}

void SoupReducer::MakeBlocks(std::vector<std::int32_t>& ring, std::vector<Vec3d>& ringNormals) {
    // A few blocks ahead of the sweep at most: the sweep often ends early,
    // and blocks past its end are never needed.
    const std::size_t ahead = 2 * threads_ + 4;
    while (!stop_.load(std::memory_order_relaxed)) {
        const std::size_t swept = sweptBlock_.load(std::memory_order_acquire);
        if (nextBlock_.load(std::memory_order_relaxed) >= swept + ahead) {
            if (!ClearOutputPiece()) sweptBlock_.wait(swept, std::memory_order_acquire);
            continue;
        }
        const std::size_t block = nextBlock_.fetch_add(1);
        if (block >= blocks_) break;
        MakeBlock(block, ring, ringNormals);
    }
}

bool SoupReducer::ClearOutputPiece() {
    constexpr std::size_t kPiece = std::size_t(2) << 20;
    float* out = cleared_.load(std::memory_order_acquire);
    if (out == nullptr) return false;
    const std::size_t bytes = 36 * outCapacity_;
    const std::size_t begin = nextPiece_.fetch_add(1) * kPiece;
    if (begin >= bytes) return false;
    std::memset(reinterpret_cast<char*>(out) + begin, 0, std::min(kPiece, bytes - begin));
    return true;
}

void SoupReducer::MakeBlock(std::size_t block, std::vector<std::int32_t>& ring,
                            std::vector<Vec3d>& ringNormals) {
    int state = 1;
    try {
        FreezeBlock(block, ring, ringNormals);
    } catch (...) {
        state = 2;
        failed_ = true;
        stop_ = true;
    }
    ready_[block].store(state, std::memory_order_release);
    ready_[block].notify_all();
}

void SoupReducer::FirstSweep(std::uint64_t target, std::uint64_t& removed, std::uint64_t& swept,
                             std::vector<std::int32_t>& ring, std::vector<Vec3d>& ringNormals) {
    // The blocks in order; while the next one is not made, this thread makes
    // the next unclaimed one itself.
    for (std::size_t block = 0; block < blocks_ && removed < target; ++block) {
        sweptBlock_.store(block, std::memory_order_release);
        sweptBlock_.notify_all();
        for (;;) {
            if (ready_[block].load(std::memory_order_acquire) != 0) break;
            const std::size_t other = nextBlock_.fetch_add(1);
            if (other < blocks_)
                MakeBlock(other, ring, ringNormals);
            else
                ready_[block].wait(0, std::memory_order_acquire);
        }
        if (failed_.load()) return;
        const std::size_t end = std::min(facetCount_, (block + 1) * kBlock);
        for (std::size_t f = block * kBlock; f < end && removed < target; ++f)
            if (!frozen_[f]) Collapses(&original_[3 * f], target, removed, swept);
    }
}

void SoupReducer::Sweep(std::uint64_t target, std::uint64_t& removed, std::uint64_t& swept) {
    std::vector<std::int32_t> facets;
    for (std::size_t f = 0; f < facetCount_; ++f)
        if (!deleted_[f] && !frozen_[f])
            for (int c = 0; c < 3; ++c) facets.push_back(current_[3 * f + c]);
    for (std::size_t i = 0; i < facets.size() && removed < target; i += 3)
        Collapses(&facets[i], target, removed, swept);
}

void SoupReducer::Reduce(double ratio) {
    std::cout << "[meshReduceFromData] is_colored\n";
    std::cout << "[meshReduceFromData] random reduce\n";
    const std::uint64_t target =
        !(ratio >= 1) ? removalTarget(facetCount_, ratio, kRandomMinRatio) : 0;
    if (target == 0) StopBlocks();
    if (!(ratio >= 1)) {
        const auto started = std::chrono::steady_clock::now();
        std::uint64_t swept = 1001;
        int passes = 0;
        if (target > 0) {
            // The output for the triangles that the sweep leaves once it
            // reaches its target: the team clears its pages while it waits.
            outCapacity_ = facetCount_ - std::size_t(target) + 1;
            out_.reset(new float[9 * outCapacity_]);
            adviseHugePages(out_.get(), 36 * outCapacity_);
            cleared_.store(out_.get(), std::memory_order_release);
            swept = 0;
            std::vector<std::int32_t> ring;
            std::vector<Vec3d> ringNormals;
            FirstSweep(target, removed_, swept, ring, ringNormals);
            StopBlocks();
            if (failed_) throw std::bad_alloc();
            passes = 1;
        }
        const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - started)
                                   .count();
        std::cout << double(elapsedMs) / 1000.0 << "\n";
        while (passes > 0 && passes < 10 && removed_ < target && swept >= 1001) {
            swept = 0;
            Sweep(target, removed_, swept);
            ++passes;
        }
        std::cout << "[meshReduceFromData] random reduce step = " << passes << "\n";
        std::cout << "[meshReduceFromData] random reducedfn = " << swept << "\n";
    }
    std::cout << "[meshReduceFromData] done reduce\n";
    const std::size_t live = facetCount_ - std::size_t(removed_);
    if (!out_ || live > outCapacity_) {
        // The cleared output stays until the team is done with it.
        spare_ = std::move(out_);
        out_.reset(new float[9 * live]);
        adviseHugePages(out_.get(), 36 * live);
    }
    outCount_ = live;
}

void SoupReducer::Export(std::size_t team, std::size_t t) {
    const std::size_t begin = Share(facetCount_, team, t);
    const std::size_t end = Share(facetCount_, team, t + 1);
    std::size_t live = 0;
    for (std::size_t f = begin; f < end; ++f) live += deleted_[f] ? 0 : 1;
    chunkSums_[t + 1] = live;
    barrier_.Wait();
    std::size_t at = 0;
    for (std::size_t c = 0; c < t; ++c) at += chunkSums_[c + 1];
    float* to = out_.get() + 9 * at;
    for (std::size_t f = begin; f < end; ++f) {
        if (deleted_[f]) continue;
        for (int c = 0; c < 3; ++c, to += 3) {
            const float* p = &position_[3 * std::size_t(current_[3 * f + c])];
            to[0] = p[0];
            to[1] = p[1];
            to[2] = p[2];
        }
    }
}

void SoupReducer::Run(double ratio, const std::function<void()>& built) {
    // One team for the whole call. While this thread sweeps, the others make
    // frozen flags ahead of it and then sleep until the export.
    std::atomic<int> reduced{0};  // 1 done, 2 failed
    std::exception_ptr error;
#pragma omp parallel num_threads(int(threads_))
    {
        const std::size_t team = std::size_t(omp_get_num_threads());
        const std::size_t t = std::size_t(omp_get_thread_num());
        barrier_.SetTeam(int(team));
        if (n_ > 0) Weld(team, t);
        if (n_ > 0 && !failed_.load()) Build(team, t);
        barrier_.Wait();
        if (t == 0) {
            try {
                if (failed_) throw std::bad_alloc();
                if (built) built();
                Reduce(ratio);
                reduced = 1;
            } catch (...) {
                error = std::current_exception();
                StopBlocks();
                reduced = 2;
            }
            reduced.notify_all();
        } else {
            std::vector<std::int32_t> ring;
            std::vector<Vec3d> ringNormals;
            MakeBlocks(ring, ringNormals);
            for (int state = reduced.load(); state == 0; state = reduced.load()) reduced.wait(0);
        }
        if (reduced.load() == 1) Export(team, t);
    }
    if (error) std::rethrow_exception(error);
}

}  // namespace

std::size_t reduceSoupPositions(std::size_t n, const float* coords, double ratio,
                                std::unique_ptr<float[]>& out, const std::function<void()>& built) {
    if (coords == nullptr) n = 0;
    if (3 * n >= std::size_t(INT32_MAX)) throw std::bad_alloc();
    const int threads =
        std::int64_t(n) >= parallelThreshold() ? std::max(1, omp_get_max_threads()) : 1;
    SoupReducer reducer(n, coords, threads);
    reducer.Run(ratio, built);
    return reducer.TakeOut(out);
}

}  // namespace jovmesh
