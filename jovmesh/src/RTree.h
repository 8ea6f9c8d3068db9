#pragma once
// An R-tree over 3-D boxes of doubles with an int datum per box, at most 8
// entries per node. Boxes are packed bottom-up (sort-tile-recursive) when the
// first search follows an insertion; only the set of hits of a search matters.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace jovmesh {

/// Minimum x, y, z then maximum x, y, z.
using Box3 = std::array<double, 6>;

class RTree {
  public:
    void Insert(const Box3& box, int datum);
    /// Calls visit(datum) for every stored box that intersects query (closed
    /// intervals) while visit returns true; returns the number of hits.
    int Search(const Box3& query, const std::function<bool(int)>& visit);

  private:
    static constexpr int kMaxEntries = 8;
    struct Node {
        Box3 box;
        std::int32_t first;  // index into nodes_ (inner) or entries_ (leaf)
        std::int32_t count;
        bool leaf;
    };
    struct Entry {
        Box3 box;
        int datum;
    };
    void Pack();

    std::vector<Entry> entries_;
    std::vector<Node> nodes_;
    std::int32_t root_ = -1;
    bool packed_ = false;
};

}  // namespace jovmesh
