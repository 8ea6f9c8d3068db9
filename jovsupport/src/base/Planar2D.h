#pragma once
// Single-precision plane geometry of the support base: points, segments, the
// hexagonal cell outline and the segment/outline touching tests.
#include <array>
#include <vector>

namespace JovSupport {

struct Vector2 {
    float x = 0.0f, y = 0.0f;
    Vector2() = default;
    Vector2(float x_, float y_) : x(x_), y(y_) {}
};

/// Exact equality of both coordinates.
inline bool operator==(const Vector2& a, const Vector2& b) {
    return a.x == b.x && a.y == b.y;
}
inline bool operator!=(const Vector2& a, const Vector2& b) {
    return !(a == b);
}

struct Line {
    Vector2 start, end;
    Line() = default;
    Line(const Vector2& s, const Vector2& e) : start(s), end(e) {}
};

/// Result codes of the tests.
enum PlanarCode : int { kPlanarNone = 0, kPlanarVertex = 1, kPlanarCross = 2, kPlanarInside = 3 };

/// 2 when b crosses the line of a between a's ends or the two share an end
/// point; 0 otherwise, and always 0 when either segment has zero length.
int SegmentsCross(const Line& a, const Line& b);

/// 1 at a vertex, 3 inside (odd crossings of the edge rule), 0 outside or for
/// an empty polygon. A point on an edge between corners follows the rule.
int PointInPolygon(const Vector2& p, const std::vector<Vector2>& polygon);

/// 2 when s crosses an edge of the closed ring; otherwise PointInPolygon of
/// s's start; 0 for an empty polygon.
int SegmentCrossesPolygon(const Line& s, const std::vector<Vector2>& polygon);

/// The six corners of a base cell of width w and height h about (cx, cy),
/// corners up and down, the side corners 1 above and below the centre.
std::vector<Vector2> CellOutline(float cx, float cy, float w, float h);

/// Axis-aligned extent of points, for the cheap rejection before the exact
/// tests (a segment far from an outline can neither cross nor start in it).
struct Extent2 {
    float minX, minY, maxX, maxY;
    bool Overlaps(const Extent2& o, float margin) const {
        return minX <= o.maxX + margin && o.minX <= maxX + margin && minY <= o.maxY + margin &&
               o.minY <= maxY + margin;
    }
};
Extent2 ExtentOf(const Line& s);
Extent2 ExtentOf(const std::vector<Vector2>& points);

}  // namespace JovSupport
