#pragma once
// Sets of point keys (MakePointKey) that decide membership without building
// the key texts. A point whose coordinates round (to 0.001) to finite values
// of at most 1e9 in magnitude prints a text fixed by the three integers
// round(v * 1000), a negative zero being zero; such points are compared by
// those integers. Every other point (huge or not a number) is compared by its
// text. Two points share an entry exactly when their key texts are equal, so
// every decision is the one a set of texts would make.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "OrientModel.h"

namespace jov::orient {

/// The integers round(v * 1000) of p, when its key text is fixed by them.
bool CompactPointKey(const Vec3& p, std::array<std::int64_t, 3>& key);

class PointKeySet {
  public:
    /// Inserts the key of p; true when the set grew.
    bool Insert(const Vec3& p);
    void Clear();
    /// Room for about n keys (for large sets).
    void Reserve(std::size_t n) { hashed_.reserve(n); }
    bool Empty() const { return small_.empty() && hashed_.empty() && texts_.empty(); }

  private:
    using Key = std::array<std::int64_t, 3>;
    struct Hash {
        std::size_t operator()(const Key& k) const;
    };
    // Small sets (the corners of one facet) are scanned; larger ones hashed.
    static constexpr std::size_t kScanLimit = 16;
    std::vector<Key> small_;
    std::unordered_set<Key, Hash> hashed_;
    std::unordered_set<std::string> texts_;
};

/// Undirected edges by the keys of their two endpoints (each in both orders).
class EdgeKeySet {
  public:
    /// Inserts the edge (a, b) and (b, a); true when either was new.
    bool Insert(const Vec3& a, const Vec3& b);
    void Clear();
    /// Room for about n edges.
    void Reserve(std::size_t n) { hashed_.reserve(2 * n); }
    bool Empty() const { return hashed_.empty() && texts_.empty(); }

  private:
    using Key = std::array<std::int64_t, 6>;
    struct Hash {
        std::size_t operator()(const Key& k) const;
    };
    std::unordered_set<Key, Hash> hashed_;
    std::unordered_set<std::string> texts_;
};

}  // namespace jov::orient
