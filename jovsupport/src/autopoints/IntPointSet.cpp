/*
 * Keeps distinct points in the order of their first insertion: the hash map decides whether a
 * point is new, and both containers are filled and emptied together.
 */
#include "autopoints/IntPointSet.h"

namespace JovSupport {

std::uint64_t IntPointSet::Key(const ClipperLib::IntPoint& p) {
    return static_cast<std::uint64_t>(p.Y) * 1500450271ull +
           static_cast<std::uint64_t>(p.X) * 5915587277ull;
}

bool IntPointSet::Insert(const ClipperLib::IntPoint& p) {
    const auto [it, added] = index_.try_emplace(p, points.size());
    if (added) points.push_back(p);
    return added;
}

void IntPointSet::Clear() {
    points.clear();
    index_.clear();
}

}  // namespace JovSupport
