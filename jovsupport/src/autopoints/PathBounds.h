#pragma once
// Bounding boxes of integer paths: two paths whose boxes are apart cannot
// overlap, so the Clipper call that would say so can be left out.
#include <algorithm>
#include <limits>

#include <polyclipping/clipper.hpp>

namespace JovSupport {

struct PathBounds {
    ClipperLib::cInt minX = std::numeric_limits<ClipperLib::cInt>::max();
    ClipperLib::cInt minY = std::numeric_limits<ClipperLib::cInt>::max();
    ClipperLib::cInt maxX = std::numeric_limits<ClipperLib::cInt>::min();
    ClipperLib::cInt maxY = std::numeric_limits<ClipperLib::cInt>::min();

    explicit PathBounds(const ClipperLib::Path& path) { Add(path); }
    PathBounds() = default;
    void Add(const ClipperLib::Path& path) {
        for (const ClipperLib::IntPoint& p : path) {
            minX = std::min(minX, p.X);
            minY = std::min(minY, p.Y);
            maxX = std::max(maxX, p.X);
            maxY = std::max(maxY, p.Y);
        }
    }
    bool Empty() const { return minX > maxX; }
    /// True when the closed boxes share a point.
    bool Meets(const PathBounds& o) const {
        return !Empty() && !o.Empty() && minX <= o.maxX && o.minX <= maxX && minY <= o.maxY &&
               o.minY <= maxY;
    }
};

}  // namespace JovSupport
