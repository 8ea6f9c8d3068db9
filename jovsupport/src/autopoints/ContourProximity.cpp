#include "autopoints/ContourProximity.h"

#include <algorithm>
#include <cmath>

#include "autopoints/PolygonOperations.h"

namespace JovSupport {
namespace {

// Clips a closed contour to the half-plane of one window side
// (Sutherland-Hodgman); axis 0 is x, 1 is y; keep >= limit when upper is
// false, <= limit when it is true. Crossing points are rounded onto the side.
ClipperLib::Path ClipSide(const ClipperLib::Path& in, int axis, ClipperLib::cInt limit,
                          bool upper) {
    ClipperLib::Path out;
    const std::size_t n = in.size();
    if (n == 0) return out;
    out.reserve(n + 4);
    const auto coord = [axis](const ClipperLib::IntPoint& p) { return axis == 0 ? p.X : p.Y; };
    const auto inside = [&](const ClipperLib::IntPoint& p) {
        return upper ? coord(p) <= limit : coord(p) >= limit;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& a = in[(i + n - 1) % n];
        const ClipperLib::IntPoint& b = in[i];
        const bool ia = inside(a), ib = inside(b);
        if (ia != ib) {
            const double t =
                static_cast<double>(limit - coord(a)) / static_cast<double>(coord(b) - coord(a));
            const double other =
                axis == 0 ? static_cast<double>(a.Y) + t * static_cast<double>(b.Y - a.Y)
                          : static_cast<double>(a.X) + t * static_cast<double>(b.X - a.X);
            const auto rounded = static_cast<ClipperLib::cInt>(std::llround(other));
            out.push_back(axis == 0 ? ClipperLib::IntPoint{limit, rounded}
                                    : ClipperLib::IntPoint{rounded, limit});
        }
        if (ib) out.push_back(b);
    }
    return out;
}

}  // namespace

ContourProximity::ContourProximity(const ClipperLib::Path& contour)
    : contour_(contour), bounds_(contour), counterClockwise_(ClipperLib::Area(contour) > 0) {}

bool ContourProximity::FartherThan(double x, double y, double limit) const {
    const double limit2 = limit * limit;
    const std::size_t n = contour_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& a = contour_[i];
        const ClipperLib::IntPoint& b = contour_[(i + 1) % n];
        const double ax = static_cast<double>(a.X), ay = static_cast<double>(a.Y);
        const double ex = static_cast<double>(b.X) - ax, ey = static_cast<double>(b.Y) - ay;
        // Edges whose box is farther than the limit cannot come closer.
        if (std::min(ax, ax + ex) - x > limit || x - std::max(ax, ax + ex) > limit ||
            std::min(ay, ay + ey) - y > limit || y - std::max(ay, ay + ey) > limit)
            continue;
        const double len2 = ex * ex + ey * ey;
        double t = len2 > 0 ? ((x - ax) * ex + (y - ay) * ey) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double dx = ax + t * ex - x, dy = ay + t * ey - y;
        if (dx * dx + dy * dy <= limit2) return false;
    }
    return true;
}

bool ContourProximity::Meets(const ClipperLib::Path& path) const {
    const PathBounds box(path);
    if (!bounds_.Meets(box)) return false;
    if (counterClockwise_ && path.size() >= 3) {
        // A circle around the path that no contour edge enters puts the whole
        // path on one side: inside, the intersection is the path itself.
        const double cx = (static_cast<double>(box.minX) + static_cast<double>(box.maxX)) / 2;
        const double cy = (static_cast<double>(box.minY) + static_cast<double>(box.maxY)) / 2;
        double radius = 0;
        for (const ClipperLib::IntPoint& p : path)
            radius = std::max(
                radius, std::hypot(static_cast<double>(p.X) - cx, static_cast<double>(p.Y) - cy));
        if (FartherThan(cx, cy, radius + 4.0)) {
            const ClipperLib::IntPoint centre{static_cast<ClipperLib::cInt>(std::llround(cx)),
                                              static_cast<ClipperLib::cInt>(std::llround(cy))};
            if (ClipperLib::PointInPolygon(centre, contour_) != 1) return false;
            ClipperLib::Path cleaned;
            ClipperLib::CleanPolygon(path, cleaned, kCleanDistance);
            return ClipperLib::Area(path) > 0 && !cleaned.empty();
        }
    }
    // Only the contour near the path matters: clip it to a window around the
    // path first. Inside the window the contour keeps its vertices; edges cut
    // by the window move by under half a unit, far outside the path.
    constexpr ClipperLib::cInt kMargin = 64;
    ClipperLib::Path near = ClipSide(contour_, 0, box.minX - kMargin, false);
    near = ClipSide(near, 0, box.maxX + kMargin, true);
    near = ClipSide(near, 1, box.minY - kMargin, false);
    near = ClipSide(near, 1, box.maxY + kMargin, true);
    if (near.size() < 3) return false;
    return !IntersectPathTree(near, path, ClipperLib::pftPositive, ClipperLib::pftPositive)
                .outers.empty();
}

}  // namespace JovSupport
