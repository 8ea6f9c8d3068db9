/*
 * Answers box overlap queries from a tree that is rebuilt as a whole rather than updated. Insert
 * only appends an entry and marks the tree stale; the next Search calls Pack, which sorts the
 * entries into tiles and builds levels of nodes in one flat array until a single root is left.
 * Nodes refer to children and entries by index ranges. Because Search may repack, the first one
 * after an insertion changes the tree and must not overlap with another call.
 */
#include "RTree.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jovmesh {

namespace {

bool Intersects(const Box3& a, const Box3& b) {
    return a[0] <= b[3] && b[0] <= a[3] && a[1] <= b[4] && b[1] <= a[4] && a[2] <= b[5] &&
           b[2] <= a[5];
}

Box3 Union(const Box3& a, const Box3& b) {
    return {std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2]),
            std::max(a[3], b[3]), std::max(a[4], b[4]), std::max(a[5], b[5])};
}

/// Box centre on an axis; not-a-number sorts last so the order stays strict.
double Centre(const Box3& b, int axis) {
    const double c = (b[axis] + b[axis + 3]) / 2;
    return std::isnan(c) ? std::numeric_limits<double>::infinity() : c;
}

/// Sort-tile-recursive order of items (boxes by boxOf) into runs of kMax.
template <typename T, typename BoxOf>
void TileOrder(std::vector<T>& items, std::size_t begin, std::size_t end, int axis, int kMax,
               BoxOf boxOf) {
    const std::size_t n = end - begin;
    if (n <= std::size_t(kMax) || axis > 2) return;
    std::sort(items.begin() + begin, items.begin() + end, [&](const T& a, const T& b) {
        return Centre(boxOf(a), axis) < Centre(boxOf(b), axis);
    });
    // With n = 100 and kMax = 8 on axis 0: 13 leaves, ceil(cube root of 13) = 3 slices, ceil(13 /
    // 3) * 8 = 40 items per slice, so runs of 40, 40 and 20. Keeping perSlice a multiple of kMax
    // lines the slices up with the leaves Pack cuts.
    const double leaves = std::ceil(double(n) / kMax);
    const double slices = std::ceil(std::pow(leaves, 1.0 / (3 - axis)));
    const std::size_t perSlice = std::size_t(std::ceil(leaves / slices)) * kMax;
    for (std::size_t s = begin; s < end; s += perSlice)
        TileOrder(items, s, std::min(end, s + perSlice), axis + 1, kMax, boxOf);
}

}  // namespace

void RTree::Insert(const Box3& box, int datum) {
    entries_.push_back({box, datum});
    packed_ = false;
}

void RTree::Pack() {
    nodes_.clear();
    root_ = -1;
    packed_ = true;
    // An empty tree keeps root_ at -1, which Search takes as no hits.
    if (entries_.empty()) return;
    TileOrder(entries_, 0, entries_.size(), 0, kMaxEntries, [](const Entry& e) { return e.box; });
    std::vector<std::int32_t> level;
    for (std::size_t i = 0; i < entries_.size(); i += kMaxEntries) {
        Node node{entries_[i].box, std::int32_t(i), 0, true};
        const std::size_t end = std::min(entries_.size(), i + kMaxEntries);
        for (std::size_t j = i; j < end; ++j) node.box = Union(node.box, entries_[j].box);
        node.count = std::int32_t(end - i);
        level.push_back(std::int32_t(nodes_.size()));
        nodes_.push_back(node);
    }
    while (level.size() > 1) {
        // A parent's children must sit side by side: copy them to the end.
        std::vector<std::int32_t> next;
        for (std::size_t i = 0; i < level.size(); i += kMaxEntries) {
            const std::size_t end = std::min(level.size(), i + kMaxEntries);
            // first is read before the children are appended, so it names the first copy. With 20
            // entries the leaves are nodes 0 to 2, their copies 3 to 5, and the parent is node 6
            // with first = 3, count = 3.
            Node parent{nodes_[level[i]].box, std::int32_t(nodes_.size()), std::int32_t(end - i),
                        false};
            for (std::size_t j = i; j < end; ++j) {
                const Node child = nodes_[level[j]];
                parent.box = Union(parent.box, child.box);
                nodes_.push_back(child);
            }
            next.push_back(std::int32_t(nodes_.size()));
            nodes_.push_back(parent);
        }
        level.swap(next);
    }
    root_ = level.front();
}

int RTree::Search(const Box3& query, const std::function<bool(int)>& visit) {
    if (!packed_) Pack();
    if (root_ < 0) return 0;
    int hits = 0;
    std::vector<std::int32_t> stack{root_};
    while (!stack.empty()) {
        const Node node = nodes_[stack.back()];
        stack.pop_back();
        if (!Intersects(node.box, query)) continue;
        if (node.leaf) {
            for (std::int32_t i = node.first; i < node.first + node.count; ++i) {
                if (!Intersects(entries_[i].box, query)) continue;
                ++hits;
                // The hit that makes visit return false is already counted.
                if (!visit(entries_[i].datum)) return hits;
            }
        } else {
            for (std::int32_t i = node.first; i < node.first + node.count; ++i) stack.push_back(i);
        }
    }
    return hits;
}

}  // namespace jovmesh
