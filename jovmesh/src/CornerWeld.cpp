/*
 * Finds equal corners on several threads and numbers the distinct ones in corner order. Corners
 * are first sorted by the top bits of their hash into groups, keeping their order. Equal corners
 * have equal hashes and so share a group, which lets each group be searched with its own table and
 * without locks. The last passes count the first occurrences per chunk, turn the counts into id
 * offsets and write the ids. Each pass needs the complete output of the one before, which the
 * implied barriers at the end of the OpenMP loops and single blocks guarantee.
 */
#include "CornerWeld.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "LargeBuffers.h"
#include "ParallelLoops.h"

namespace jovmesh {

namespace {

// Eight bits is the most that fits, because the group number of each corner is stored in a
// std::uint8_t.
constexpr int kGroupBits = 8;
constexpr std::size_t kGroups = std::size_t(1) << kGroupBits;

/// Start of chunk c of count items split into chunks parts.
std::size_t ChunkStart(std::size_t count, std::size_t chunks, std::size_t c) {
    // The end of a chunk is the start of the next, so the chunks cover everything without gap or
    // overlap: 10 items in 4 chunks start at 0, 2, 5 and 7 and end at 10.
    return count * c / chunks;
}

}  // namespace

WeldResult weldCorners(const std::uint32_t* cells, const std::uint64_t* keys, std::size_t count) {
    // The limit keeps vertex ids within std::int32_t and leaves UINT32_MAX free to mark an empty
    // slot.
    if (count >= std::size_t(INT32_MAX)) throw std::bad_alloc();
    WeldResult result;
    resizeLarge(result.ids, count);
    if (count == 0) return result;
    const auto groupOf = [&](std::size_t c) {
        // Groups use the top bits and the slot search uses the low bits, so the corners of one
        // group still spread over its table.
        return std::size_t(weldHash(cells[c], keys[c]) >> (64 - kGroupBits));
    };
    RawVector<std::uint8_t> group;
    // first[c]: the first corner equal to corner c.
    RawVector<std::uint32_t> first;
    // The corners of every group, ascending, with their cell and key.
    struct Record {
        std::uint64_t key;
        std::uint32_t cell;
        std::uint32_t corner;
    };
    RawVector<Record> records;
    resizeLarge(group, count);
    resizeLarge(first, count);
    resizeLarge(records, count);
    // Small soups are welded on one thread: starting a team costs more.
    const int threads =
        std::int64_t(count) < parallelThreshold() ? 1 : std::max(1, omp_get_max_threads());
    // Several chunks a thread, handed out as threads come free: a thread
    // that the system holds back delays the others little.
    const std::size_t chunks = threads == 1 ? 1 : std::size_t(threads) * 4;
    // histogram[chunk][group], then the write position of each.
    std::vector<std::size_t> histogram(chunks * kGroups, 0);
    std::vector<std::size_t> groupStart(kGroups + 1, 0);
    std::vector<std::uint32_t> newCount(chunks + 1, 0);
    std::atomic<bool> failed{false};

#pragma omp parallel num_threads(threads)
    {
#pragma omp for schedule(dynamic, 1)
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            std::size_t* h = &histogram[chunk * kGroups];
            for (std::size_t c = ChunkStart(count, chunks, chunk),
                             e = ChunkStart(count, chunks, chunk + 1);
                 c < e; ++c) {
                const std::size_t g = groupOf(c);
                group[c] = std::uint8_t(g);
                ++h[g];
            }
        }
#pragma omp single
        {
            // Turns counts into write positions, group by group and by chunk within a group. If
            // two chunks count 3 and 2 corners for group 0, and 1 and 4 for group 1, they start
            // writing at 0 and 3, then at 5 and 6, and groupStart begins 0, 5, 10.
            std::size_t at = 0;
            for (std::size_t g = 0; g < kGroups; ++g) {
                groupStart[g] = at;
                for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
                    const std::size_t n = histogram[chunk * kGroups + g];
                    histogram[chunk * kGroups + g] = at;
                    at += n;
                }
            }
            groupStart[kGroups] = at;
        }
        // Stable scatter: every group lists its corners ascending.
#pragma omp for schedule(dynamic, 1)
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            // Each chunk advances only its own positions, so the threads write to separate records
            // without atomics.
            std::size_t* pos = &histogram[chunk * kGroups];
            for (std::size_t c = ChunkStart(count, chunks, chunk),
                             e = ChunkStart(count, chunks, chunk + 1);
                 c < e; ++c)
                records[pos[group[c]]++] = Record{keys[c], cells[c], std::uint32_t(c)};
        }
        {
            struct Slot {
                std::uint64_t key;
                std::uint32_t cell;
                std::uint32_t corner;  // UINT32_MAX for an empty slot
            };
            // One table per thread, reused from group to group; assign empties it each time.
            std::vector<Slot> slots;
#pragma omp for schedule(dynamic, 4)
            for (std::size_t g = 0; g < kGroups; ++g) {
                if (failed.load(std::memory_order_relaxed)) continue;
                const std::size_t begin = groupStart[g], end = groupStart[g + 1];
                // At least twice as many slots as corners means that an empty slot exists and the
                // probing below ends. 100 corners get 256 slots.
                std::size_t capacity = 16;
                while (capacity < 2 * (end - begin)) capacity <<= 1;
                try {
                    slots.assign(capacity, Slot{0, 0, UINT32_MAX});
                } catch (...) {
                    // An exception must not leave an OpenMP loop, so it is noted here and thrown
                    // again after the parallel region.
                    failed = true;
                    continue;
                }
                const std::size_t mask = capacity - 1;
                // The corners come in ascending order, so the one that claims a slot is the lowest
                // of its equals. This makes the numbering independent of the thread count.
                for (std::size_t i = begin; i < end; ++i) {
                    const std::uint32_t c = records[i].corner;
                    const std::uint32_t cell = records[i].cell;
                    const std::uint64_t key = records[i].key;
                    std::size_t s = weldHash(cell, key) & mask;
                    for (;;) {
                        Slot& slot = slots[s];
                        if (slot.corner == UINT32_MAX) {
                            slot = Slot{key, cell, c};
                            first[c] = c;
                            break;
                        }
                        if (slot.key == key && slot.cell == cell) {
                            first[c] = slot.corner;
                            break;
                        }
                        s = (s + 1) & mask;
                    }
                }
            }
        }
        // Numbering: the new corners of each chunk, then their offsets.
#pragma omp for schedule(dynamic, 1)
        for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
            std::uint32_t n = 0;
            for (std::size_t c = ChunkStart(count, chunks, chunk),
                             e = ChunkStart(count, chunks, chunk + 1);
                 c < e; ++c)
                n += first[c] == c;
            newCount[chunk + 1] = n;
        }
#pragma omp single
        {
            // Counts of 4, 0 and 3 become 0, 4, 4, 7: the third chunk numbers its vertices from 4,
            // and the last entry is the number of vertices.
            for (std::size_t chunk = 0; chunk < chunks; ++chunk)
                newCount[chunk + 1] += newCount[chunk];
            try {
                resizeLarge(result.firstCorner, newCount[chunks]);
            } catch (...) {
                failed = true;
            }
        }
        // All threads of a team must reach the same loops. They decide alike here, because the
        // flag is last written before the barrier that ends the single block.
        if (!failed.load()) {
#pragma omp for schedule(dynamic, 1)
            for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
                std::uint32_t id = newCount[chunk];
                for (std::size_t c = ChunkStart(count, chunks, chunk),
                                 e = ChunkStart(count, chunks, chunk + 1);
                     c < e; ++c)
                    if (first[c] == c) {
                        result.ids[c] = std::int32_t(id);
                        result.firstCorner[id++] = std::uint32_t(c);
                    }
            }
            // A repeated corner takes the id of its first corner, set above.
#pragma omp for schedule(dynamic, 65536)
            for (std::size_t c = 0; c < count; ++c)
                if (first[c] != c) result.ids[c] = result.ids[first[c]];
        }
    }
    if (failed) throw std::bad_alloc();
    return result;
}

}  // namespace jovmesh
