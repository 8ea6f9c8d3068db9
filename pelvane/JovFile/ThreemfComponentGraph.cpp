/*
 * Collects objects, their components and the build items as a flat graph, then measures how large
 * the trees grow once references are expanded. The Add calls fill it in scan order, with current_
 * marking the object that takes components. FitsWithin runs a depth-first walk that stores each
 * finished extent, so a shared object is walked once though counted per reference.
 */
#include "JovFile/ThreemfComponentGraph.h"

#include <algorithm>

bool ThreemfComponentGraph::AddObject(std::int64_t id) {
    // The next slot in children_ becomes the index; a repeated id leaves the graph, current_
    // included, as it was.
    if (!index_.emplace(id, int(children_.size())).second) return false;
    current_ = int(children_.size());
    children_.emplace_back();
    return true;
}

void ThreemfComponentGraph::AddComponent(std::int64_t childId) {
    if (current_ >= 0) children_[std::size_t(current_)].push_back(childId);
}

void ThreemfComponentGraph::AddBuildItem(std::int64_t objectId) {
    items_.push_back(objectId);
}

namespace {

struct Extent {
    std::uint64_t objects = 0;  // held at mostObjects + 1
    int levels = 0;
};

class TreeMeasure {
  public:
    TreeMeasure(const std::unordered_map<std::int64_t, int>& index,
                const std::vector<std::vector<std::int64_t>>& children, std::uint64_t mostObjects,
                int mostLevels)
        : index_(index),
          children_(children),
          cap_(mostObjects + 1),
          mostLevels_(mostLevels),
          extents_(children.size()),
          state_(children.size(), kNew) {}

    /// The tree of id; false when it is too large or cyclic. An id that is
    /// no object counts as one leaf (lib3mf refuses the file itself).
    bool Measure(std::int64_t id, int depth, Extent& out) {
        const auto found = index_.find(id);
        if (found == index_.end()) {
            out = {1, 0};
            return true;
        }
        const int i = found->second;
        // This comes before the depth test, so a finished object may be met deeper than allowed;
        // the level test of the objects above it catches that.
        if (state_[std::size_t(i)] == kDone) {
            out = extents_[std::size_t(i)];
            return true;
        }
        // A cycle, or a chain deeper than allowed: the recursion stays
        // within mostLevels + 1 calls.
        if (state_[std::size_t(i)] == kOpen || depth > mostLevels_) return false;
        state_[std::size_t(i)] = kOpen;
        Extent extent{1, 0};
        for (const std::int64_t child : children_[std::size_t(i)]) {
            Extent below;
            if (!Measure(child, depth + 1, below)) return false;
            // Counts a child once per reference: if A holds B twice and B holds C twice, C is 1, B
            // is 1 + 1 + 1 = 3 and A is 1 + 3 + 3 = 7. The cap keeps repeated doubling from
            // overflowing.
            extent.objects = std::min(cap_, extent.objects + below.objects);
            extent.levels = std::max(extent.levels, below.levels + 1);
        }
        if (extent.objects >= cap_ || extent.levels > mostLevels_) return false;
        extents_[std::size_t(i)] = extent;
        state_[std::size_t(i)] = kDone;
        out = extent;
        return true;
    }

  private:
    enum : char { kNew, kOpen, kDone };
    const std::unordered_map<std::int64_t, int>& index_;
    const std::vector<std::vector<std::int64_t>>& children_;
    const std::uint64_t cap_;
    const int mostLevels_;
    std::vector<Extent> extents_;
    std::vector<char> state_;
};

}  // namespace

bool ThreemfComponentGraph::FitsWithin(std::uint64_t mostObjects, int mostLevels) const {
    TreeMeasure measure(index_, children_, mostObjects, mostLevels);
    // Objects outside the build are measured too. A failed Measure leaves objects marked open, so
    // the walk has to stop at the first false.
    for (const auto& [id, i] : index_) {
        Extent extent;
        if (!measure.Measure(id, 0, extent)) return false;
    }
    std::uint64_t build = 0;
    for (const std::int64_t item : items_) {
        Extent extent;
        if (!measure.Measure(item, 0, extent)) return false;
        build += extent.objects;
        if (build > mostObjects) return false;
    }
    return true;
}
