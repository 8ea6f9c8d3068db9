#pragma once
// Sets of point keys (MakePointKey) that decide membership without building
// the key texts. A point whose coordinates round (to 0.001) to finite values
// of at most 1e9 in magnitude prints a text fixed by the three integers
// round(v * 1000), a negative zero being zero; such points are compared by
// those integers. Every other point (huge or not a number) is compared by its
// text. Two points share an entry exactly when their key texts are equal, so
// every decision is the one a set of texts would make.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "OrientModel.h"
#include "platform/HugePages.h"

namespace jov::orient {

/// The integers round(v * 1000) of p, when its key text is fixed by them.
bool CompactPointKey(const Vec3& p, std::array<std::int64_t, 3>& key);

/// Mixes v into the hash h.
std::size_t MixHash(std::size_t h, std::int64_t v);

/// An insert-only set of fixed-size integer keys: the keys lie one after the
/// other in insertion order and an open-addressing table of their indices
/// (each with 32 bits of its hash, so that a probe seldom reads a key) finds
/// them; a set of n keys costs about n keys and 16 n table bytes, and no
/// allocation per key.
template <std::size_t N>
class FlatKeySet {
  public:
    using Key = std::array<std::int64_t, N>;
    /// True when the set grew.
    bool Insert(const Key& key) { return Place(key).second; }
    /// The key's position in insertion order, and whether it is new.
    std::pair<std::size_t, bool> Place(const Key& key);
    void Clear() {
        keys_.clear();
        keys_.shrink_to_fit();
        table_.clear();
        table_.shrink_to_fit();
    }
    /// Empties the set and keeps its room.
    void Reset() {
        keys_.clear();
        std::fill(table_.begin(), table_.end(), 0);
    }
    void Reserve(std::size_t n);
    std::size_t Size() const { return keys_.size(); }

    static std::uint64_t Hash(const Key& key);

  private:
    void Grow(std::size_t slots);
    std::vector<Key> keys_;
    std::vector<std::uint64_t> table_;  // hash high bits << 32 | index + 1; 0 is free
};

/// For each of n keys (keyOf(i) gives key i), the index of the first key
/// equal to it (its own index when it comes first). Large inputs are split by
/// hash into buckets that are searched apart, each in index order, on every
/// thread of the OpenMP runtime: the answer is the one a single pass gives,
/// whatever their number. keyOf is called about twice per key, from any thread.
template <std::size_t N, class KeyOf>
std::vector<std::uint32_t> FirstOccurrences(std::size_t n, const KeyOf& keyOf) {
    using Key = std::array<std::int64_t, N>;
    std::vector<std::uint32_t> first;
    platform::ReserveOnHugePages(first, n);
    first.resize(n);
    // The first key of each entry of a set, searched in index order.
    const auto search = [&first, &keyOf](FlatKeySet<N>& set, std::vector<std::uint32_t>& firstOfKey,
                                         auto&& indexAt, std::size_t size) {
        set.Reset();
        set.Reserve(size);
        firstOfKey.clear();
        firstOfKey.reserve(size);
        for (std::size_t j = 0; j < size; ++j) {
            const std::uint32_t i = indexAt(j);
            const auto [k, added] = set.Place(keyOf(i));
            if (added) firstOfKey.push_back(i);
            first[i] = firstOfKey[k];
        }
    };
    if (n < 65536) {
        FlatKeySet<N> set;
        std::vector<std::uint32_t> firstOfKey;
        search(
            set, firstOfKey, [](std::size_t j) { return static_cast<std::uint32_t>(j); }, n);
        return first;
    }
    // Buckets by the top bits of the hash; the input in fixed chunks, so that
    // every bucket lists its keys in index order.
    constexpr std::size_t kBuckets = 256, kChunks = 64;
    std::vector<std::uint8_t> bucket;
    platform::ReserveOnHugePages(bucket, n);
    bucket.resize(n);
    std::vector<std::uint32_t> at(kChunks * kBuckets, 0);
    const auto chunkBegin = [n](std::size_t c) { return c * n / kChunks; };
#pragma omp parallel for schedule(static)
    for (std::size_t c = 0; c < kChunks; ++c)
        for (std::size_t i = chunkBegin(c); i < chunkBegin(c + 1); ++i) {
            const Key key = keyOf(static_cast<std::uint32_t>(i));
            bucket[i] = static_cast<std::uint8_t>(FlatKeySet<N>::Hash(key) >> 56);
            ++at[c * kBuckets + bucket[i]];
        }
    std::vector<std::uint32_t> start(kBuckets + 1);
    std::uint32_t running = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
        start[b] = running;
        for (std::size_t c = 0; c < kChunks; ++c) {
            const std::uint32_t size = at[c * kBuckets + b];
            at[c * kBuckets + b] = running;
            running += size;
        }
    }
    start[kBuckets] = running;
    std::vector<std::uint32_t> order;
    platform::ReserveOnHugePages(order, n);
    order.resize(n);
#pragma omp parallel for schedule(static)
    for (std::size_t c = 0; c < kChunks; ++c)
        for (std::size_t i = chunkBegin(c); i < chunkBegin(c + 1); ++i)
            order[at[c * kBuckets + bucket[i]]++] = static_cast<std::uint32_t>(i);
    std::vector<std::uint8_t>().swap(bucket);
#pragma omp parallel
    {
        FlatKeySet<N> set;
        std::vector<std::uint32_t> firstOfKey;
#pragma omp for schedule(dynamic, 4)
        for (std::size_t b = 0; b < kBuckets; ++b) {
            const std::uint32_t* list = order.data() + start[b];
            search(
                set, firstOfKey, [list](std::size_t j) { return list[j]; },
                start[b + 1] - start[b]);
        }
    }
    return first;
}

class PointKeySet {
  public:
    /// Inserts the key of p; true when the set grew.
    bool Insert(const Vec3& p);
    void Clear();
    /// Room for about n keys (for large sets).
    void Reserve(std::size_t n);
    bool Empty() const { return small_.empty() && !large_; }

  private:
    using Key = std::array<std::int64_t, 3>;
    // Small sets (the corners of one facet) are scanned; larger ones and text
    // keys live apart, made on first need, so an empty set is small.
    static constexpr std::size_t kScanLimit = 16;
    struct Large {
        FlatKeySet<3> hashed;
        std::unordered_set<std::string> texts;
    };
    Large& Big();
    std::vector<Key> small_;
    std::unique_ptr<Large> large_;
};

/// Undirected edges by the keys of their two endpoints (each in both orders).
class EdgeKeySet {
  public:
    /// Inserts the edge (a, b) and (b, a); true when either was new.
    bool Insert(const Vec3& a, const Vec3& b);
    void Clear();
    /// Room for about n edges.
    void Reserve(std::size_t n) { packed_.Reserve(n); }
    /// The key of the edge (a, b) among the packed ones, the same for (b, a):
    /// false when the edge is not kept packed.
    static bool PackedKey(const Vec3& a, const Vec3& b, std::array<std::int64_t, 3>& key);
    bool Empty() const { return packed_.Size() == 0 && hashed_.Size() == 0 && texts_.empty(); }

  private:
    // The set always holds both orders of each edge, so it grows exactly when
    // the unordered pair is new: each pair is kept once, smaller key first.
    // Pairs whose six integers fit in 32 bits each are kept packed.
    FlatKeySet<3> packed_;
    FlatKeySet<6> hashed_;
    std::unordered_set<std::string> texts_;
};

}  // namespace jov::orient
