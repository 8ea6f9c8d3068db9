/*
 * Welds the corners of a triangle soup that share a grid cell and writes index triples for the
 * triangles that keep three distinct vertices. The entry point clears both output vectors, then
 * picks a single pass over one hash map or a chain of parallel passes. Both take cells and the
 * range test from CellOf. The parallel passes hand their results on in arrays indexed by corner,
 * so each must end before the next starts. After a false return the outputs may hold partial data.
 */
#include "JovFile/VertexDeduplication.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

// Cell edges decide, not distance: 0.0009 and 0.0011 lie in cells 0 and 1 and stay apart.
constexpr float kGridMm = 0.001f;
constexpr float kLargestCoordinate = 1e9f;
constexpr std::size_t kMostItems = std::numeric_limits<std::int32_t>::max();

// 64-bit cells: a coordinate of 1e9 mm is 1e12 cells, far past 32 bits.
struct CellKey {
    std::int64_t x, y, z;
    bool operator==(const CellKey& other) const = default;
};

// Equal keys give equal hashes, so a cell falls whole into one bucket of the parallel path. The
// closing shift folds high bits into the low ones, since a product carries only upwards and the
// low bits would otherwise miss them.
struct CellKeyHash {
    std::size_t operator()(const CellKey& key) const {
        std::uint64_t h = std::uint64_t(key.x);
        h = h * 0x9E3779B97F4A7C15ull ^ std::uint64_t(key.y);
        h = h * 0x9E3779B97F4A7C15ull ^ std::uint64_t(key.z);
        return std::size_t(h ^ (h >> 29));
    }
};

bool CellOf(const float* corner, CellKey& key) {
    std::int64_t cell[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float value = corner[axis];
        // Written as a negated comparison so that NaN, which fails every comparison, is refused
        // along with infinities.
        if (!(std::fabs(value) <= kLargestCoordinate)) return false;
        // Rounding down instead of towards zero keeps the cells around zero equally wide: -0.0005
        // goes to cell -1 and 0.0005 to cell 0.
        cell[axis] = static_cast<std::int64_t>(std::floor(value / kGridMm));
    }
    key = {cell[0], cell[1], cell[2]};
    return true;
}

/// Below this many triangles one thread is as fast.
constexpr std::size_t kParallelFrom = 1u << 16;

using CellMap = std::unordered_map<CellKey, std::uint32_t, CellKeyHash>;

bool DeduplicateOnOneThread(const float* soup, std::size_t count, std::vector<float>& vertices,
                            std::vector<std::uint32_t>& triangles,
                            const std::function<bool(int)>& progress) {
    CellMap cells;
    // A closed mesh has about half as many vertices as triangles; this is only a starting size,
    // and the map can still grow.
    cells.reserve(count / 2 + 3);
    triangles.reserve(count * 3);
    int lastPercent = -1;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t index[3];
        for (int corner = 0; corner < 3; ++corner) {
            const float* position = soup + i * 9 + corner * 3;
            CellKey key;
            if (!CellOf(position, key)) return false;
            // The value offered is the number the next vertex would get. A known cell ignores it
            // and keeps its own, so the first corner's coordinates stand.
            const auto [found, added] =
                cells.try_emplace(key, static_cast<std::uint32_t>(vertices.size() / 3));
            if (added) {
                if (vertices.size() / 3 >= kMostItems) return false;
                vertices.insert(vertices.end(), position, position + 3);
            }
            index[corner] = found->second;
        }
        // The corners are already stored at this point, so a dropped triangle can leave vertices
        // that no triangle uses. The parallel path gives the same.
        if (index[0] != index[1] && index[1] != index[2] && index[0] != index[2]) {
            if (triangles.size() / 3 >= kMostItems) return false;
            triangles.insert(triangles.end(), index, index + 3);
        }
        // With 4 triangles the calls are 25, 50, 75 and 100; an empty soup makes none.
        const int percent = static_cast<int>(float(i + 1) / float(count) * 100.0f);
        if (percent > lastPercent) {
            lastPercent = percent;
            if (progress && !progress(percent)) return false;
        }
    }
    return true;
}

/// Exclusive prefix sums of counts, in place; returns the total.
std::size_t PrefixSums(std::vector<std::size_t>& counts) {
    // Each count is swapped for the sum before it: 3, 0, 2 become 0, 3, 3 and the total is 5.
    std::size_t total = 0;
    for (std::size_t& c : counts) total += std::exchange(c, total);
    return total;
}

/// The same result as DeduplicateOnOneThread, in passes over the corners
/// that threads share: each corner is given the first corner of its cell
/// (the cells split among the threads by hash, each thread visiting its
/// corners in order), the first corners are numbered in order, and the
/// triangles are written chunk by chunk at their offsets.
bool DeduplicateOnThreads(const float* soup, std::size_t count, int threads,
                          std::vector<float>& vertices, std::vector<std::uint32_t>& triangles,
                          const std::function<bool(int)>& progress) {
    const std::size_t corners = count * 3;
    // More cells than threads even out the work a bucket holds.
    const int buckets = std::min(threads * 4, 255);
    // One byte a corner suffices because the bucket count stops at 255; 16 threads make 64
    // buckets.
    std::vector<std::uint8_t> bucketOf(corners);
    std::atomic<bool> outOfRange{false};
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::size_t c = 0; c < corners; ++c) {
        CellKey key;
        if (!CellOf(soup + c * 3, key)) {
            // An OpenMP loop cannot be left by a return, so the flag is raised and read after the
            // loop. The barrier at the loop's end orders the accesses, which is why relaxed is
            // enough.
            outOfRange.store(true, std::memory_order_relaxed);
            continue;
        }
        bucketOf[c] = std::uint8_t(CellKeyHash()(key) % std::size_t(buckets));
    }
    if (outOfRange) return false;
    if (progress && !progress(20)) return false;

    // first[c]: the first corner of c's cell.
    std::vector<std::uint32_t> first(corners);
    std::atomic<bool> noMemory{false};
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (int bucket = 0; bucket < buckets; ++bucket) {
        // An exception must not leave an OpenMP region, so it is turned into a flag here and
        // thrown again on the calling thread.
        try {
            CellMap cells;
            cells.reserve(corners / std::size_t(buckets) / 2 + 3);
            // Each bucket scans all corners in ascending order, so the corner that creates a cell
            // is its lowest. Threads never write the same element of first, as a corner has one
            // bucket.
            for (std::size_t c = 0; c < corners; ++c) {
                if (bucketOf[c] != bucket) continue;
                CellKey key;
                // The result needs no test: the first pass has already refused any corner out of
                // range.
                CellOf(soup + c * 3, key);
                first[c] = cells.try_emplace(key, std::uint32_t(c)).first->second;
            }
        } catch (const std::bad_alloc&) {
            noMemory = true;
        }
    }
    if (noMemory) throw std::bad_alloc();
    // Swapping with an empty vector gives the memory back before the next arrays are made; clear
    // would keep it.
    std::vector<std::uint8_t>().swap(bucketOf);
    if (progress && !progress(60)) return false;

    // Vertices numbered in order of first use: number[c] for a first corner.
    const std::size_t chunks = std::size_t(threads) * 4;
    // Rounded up so that the chunks cover everything: 196611 corners in 16 chunks give 12289 each,
    // and the last holds 12276.
    const std::size_t chunkCorners = (corners + chunks - 1) / chunks;
    std::vector<std::size_t> offsets(chunks, 0);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::size_t k = 0; k < chunks; ++k) {
        const std::size_t end = std::min(corners, (k + 1) * chunkCorners);
        // A corner that is its own first corner stands for one vertex.
        for (std::size_t c = k * chunkCorners; c < end; ++c) offsets[k] += first[c] == c;
    }
    const std::size_t vertexCount = PrefixSums(offsets);
    if (vertexCount > kMostItems) return false;
    std::vector<std::uint32_t> number(corners);
    vertices.resize(vertexCount * 3);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::size_t k = 0; k < chunks; ++k) {
        // The offset counts the vertices of all earlier chunks, so the numbers match those of a
        // single pass and the chunks write separate ranges.
        std::size_t next = offsets[k];
        const std::size_t end = std::min(corners, (k + 1) * chunkCorners);
        for (std::size_t c = k * chunkCorners; c < end; ++c) {
            if (first[c] != c) continue;
            number[c] = std::uint32_t(next);
            std::copy(soup + c * 3, soup + c * 3 + 3, vertices.begin() + std::ptrdiff_t(next * 3));
            ++next;
        }
    }
    if (progress && !progress(80)) return false;

    // Triangles whose corners stay apart, in order.
    const std::size_t chunkTriangles = (count + chunks - 1) / chunks;
    // number is filled only at first corners, so each lookup must go through first.
    const auto indexOf = [&](std::size_t c) { return number[first[c]]; };
    const auto kept = [&](std::size_t t) {
        const std::uint32_t a = indexOf(t * 3), b = indexOf(t * 3 + 1), d = indexOf(t * 3 + 2);
        return a != b && b != d && a != d;
    };
    // The same array now counts kept triangles per chunk.
    std::fill(offsets.begin(), offsets.end(), 0);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::size_t k = 0; k < chunks; ++k) {
        const std::size_t end = std::min(count, (k + 1) * chunkTriangles);
        for (std::size_t t = k * chunkTriangles; t < end; ++t) offsets[k] += kept(t);
    }
    const std::size_t keptCount = PrefixSums(offsets);
    if (keptCount > kMostItems) return false;
    triangles.resize(keptCount * 3);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (std::size_t k = 0; k < chunks; ++k) {
        std::size_t next = offsets[k] * 3;
        const std::size_t end = std::min(count, (k + 1) * chunkTriangles);
        for (std::size_t t = k * chunkTriangles; t < end; ++t) {
            // The test repeats the one of the counting pass on unchanged data, so a chunk writes
            // exactly as many triangles as it counted.
            if (!kept(t)) continue;
            for (int corner = 0; corner < 3; ++corner) triangles[next++] = indexOf(t * 3 + corner);
        }
    }
    return !progress || progress(100);
}

}  // namespace

bool DeduplicateVertices(const float* soup, std::size_t floatCount, std::vector<float>& vertices,
                         std::vector<std::uint32_t>& triangles,
                         const std::function<bool(int)>& progress) {
    return DeduplicateVertices(soup, floatCount, vertices, triangles, progress, 0);
}

bool DeduplicateVertices(const float* soup, std::size_t floatCount, std::vector<float>& vertices,
                         std::vector<std::uint32_t>& triangles,
                         const std::function<bool(int)>& progress, int threads) {
    vertices.clear();
    triangles.clear();
    // Up to eight floats left over at the end are ignored.
    const std::size_t count = floatCount / 9;
    if (threads <= 0) threads = omp_get_max_threads();
    // Corners are numbered in 32 bits on the shared path.
    const bool shared = threads > 1 && count >= kParallelFrom &&
                        count * 3 < std::numeric_limits<std::uint32_t>::max();
    try {
        if (shared)
            return DeduplicateOnThreads(soup, count, threads, vertices, triangles, progress);
        return DeduplicateOnOneThread(soup, count, vertices, triangles, progress);
    } catch (const std::bad_alloc&) {
        return false;
    }
}
