/*
 * Tests how points, segments and closed outlines meet, and builds the cell outline and the
 * extents. SegmentsCross turns one segment onto the x axis, PointInPolygon counts edge crossings,
 * and SegmentCrossesPolygon tries the first on the edges before falling back on the second.
 * Nothing is kept between calls, and coordinates are compared without a tolerance.
 */
#include "base/Planar2D.h"

#include <algorithm>
#include <cmath>

namespace JovSupport {

int SegmentsCross(const Line& a, const Line& b) {
    if (a.start == a.end || b.start == b.end) return kPlanarNone;
    if (a.start == b.start || a.start == b.end || a.end == b.start || a.end == b.end)
        return kPlanarCross;
    // In a's frame: a runs along +x from the origin to (L, 0).
    const float ax = a.end.x - a.start.x;
    const float ay = a.end.y - a.start.y;
    const float bx1 = b.start.x - a.start.x, by1 = b.start.y - a.start.y;
    const float bx2 = b.end.x - a.start.x, by2 = b.end.y - a.start.y;
    const float length = std::sqrt(ax * ax + ay * ay);
    const double c = static_cast<double>(ax) / static_cast<double>(length);
    const double s = static_cast<double>(ay) / static_cast<double>(length);
    const float cf = static_cast<float>(c), sf = static_cast<float>(s);
    const float y1 = cf * by1 - sf * bx1;
    const float y2 = cf * by2 - sf * bx2;
    const float x1 = static_cast<float>(bx1 * c + by1 * s);
    const float x2 = static_cast<float>(bx2 * c + by2 * s);
    // Height 0 counts as above, so past this test the two heights differ and the division below
    // cannot be by zero. Collinear overlap gives none.
    if ((y1 < 0.0f && y2 < 0.0f) || (y1 >= 0.0f && y2 >= 0.0f)) return kPlanarNone;
    // Where b meets height 0: with a from (0, 0) to (4, 0) and b from (1, -1) to (3, 1), (1 - 3) *
    // 1 / 2 + 3 = 2, which lies on a.
    const float xc = (x1 - x2) * y2 / (y2 - y1) + x2;
    if (xc < 0.0f || xc > length) return kPlanarNone;
    return kPlanarCross;
}

int PointInPolygon(const Vector2& p, const std::vector<Vector2>& v) {
    const std::size_t n = v.size();
    if (n == 0) return kPlanarNone;
    if (p == v[0]) return kPlanarVertex;
    if (n == 1) return kPlanarNone;
    int crossings = 0;
    for (std::size_t k = 1; k <= n; ++k) {
        const Vector2& a = v[k - 1];
        const Vector2& b = v[k % n];
        if (p == b) return kPlanarVertex;
        // An edge owns its upper end but not its lower one, so a ray through the corner between
        // two rising edges counts once.
        if (p.y > std::min(a.y, b.y) && p.y <= std::max(a.y, b.y) && p.x <= std::max(a.x, b.x) &&
            a.y != b.y) {
            if (a.x == b.x || p.x <= (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) ++crossings;
        }
    }
    return (crossings % 2) ? kPlanarInside : kPlanarNone;
}

int SegmentCrossesPolygon(const Line& s, const std::vector<Vector2>& v) {
    const std::size_t n = v.size();
    if (n == 0) return kPlanarNone;
    for (std::size_t k = 0; k < n; ++k)
        if (SegmentsCross(s, Line(v[k], v[(k + 1) % n])) == kPlanarCross) return kPlanarCross;
    // A segment wholly inside crosses no edge, so its start decides.
    return PointInPolygon(s.start, v);
}

std::vector<Vector2> CellOutline(float cx, float cy, float w, float h) {
    const float hw = w / 2.0f, hh = h / 2.0f;
    return {{cx, cy - hh}, {cx - hw, cy - hh + 1.0f}, {cx - hw, cy + hh - 1.0f},
            {cx, cy + hh}, {cx + hw, cy + hh - 1.0f}, {cx + hw, cy - hh + 1.0f}};
}

Extent2 ExtentOf(const Line& s) {
    return {std::min(s.start.x, s.end.x), std::min(s.start.y, s.end.y),
            std::max(s.start.x, s.end.x), std::max(s.start.y, s.end.y)};
}

Extent2 ExtentOf(const std::vector<Vector2>& points) {
    Extent2 e{0.0f, 0.0f, 0.0f, 0.0f};
    if (points.empty()) return e;
    // Seeding from zeros would stretch the extent to the origin.
    e = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Vector2& p : points) {
        e.minX = std::min(e.minX, p.x);
        e.minY = std::min(e.minY, p.y);
        e.maxX = std::max(e.maxX, p.x);
        e.maxY = std::max(e.maxY, p.y);
    }
    return e;
}

}  // namespace JovSupport
