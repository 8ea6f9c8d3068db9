#include "autopoints/PolygonOperations.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace JovSupport {
namespace {

ClipperLib::Path Cleaned(const ClipperLib::Path& contour) {
    ClipperLib::Path out;
    ClipperLib::CleanPolygon(contour, out, kCleanDistance);
    return out;
}

// The unit normal of the edge from a to b as the offset makes it, (0, 0)
// for a point.
ClipperLib::DoublePoint EdgeNormal(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
    if (a == b) return {0.0, 0.0};
    const double dx = static_cast<double>(b.X - a.X), dy = static_cast<double>(b.Y - a.Y);
    const double f = 1.0 / std::sqrt(dx * dx + dy * dy);
    return {dy * f, -dx * f};
}

}  // namespace

SplitPaths IntersectPathTree(const ClipperLib::Path& subject, const ClipperLib::Path& clip,
                             ClipperLib::PolyFillType subjectFill,
                             ClipperLib::PolyFillType clipFill) {
    ClipperLib::Clipper clipper;
    clipper.AddPath(subject, ClipperLib::ptSubject, true);
    clipper.AddPath(clip, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, subjectFill, clipFill);
    SplitPaths result;
    for (int i = tree.ChildCount() - 1; i >= 0; --i) {
        const ClipperLib::PolyNode* node = tree.Childs[i];
        ClipperLib::Path contour = Cleaned(node->Contour);
        if (contour.empty()) continue;
        (node->IsHole() ? result.holes : result.outers).push_back(std::move(contour));
    }
    return result;
}

SplitPaths ClipPathTree(const ClipperLib::Paths& subjects, const ClipperLib::Paths& clips,
                        ClipperLib::ClipType clipType, ClipperLib::PolyFillType subjectFill,
                        ClipperLib::PolyFillType clipFill) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    clipper.AddPaths(clips, ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    clipper.Execute(clipType, tree, subjectFill, clipFill);
    SplitPaths result;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        ClipperLib::Path contour = Cleaned(node->Contour);
        if (contour.empty()) continue;
        (node->IsHole() ? result.holes : result.outers).push_back(std::move(contour));
    }
    return result;
}

ClipperLib::Paths UnionPaths(const ClipperLib::Paths& subjects, const ClipperLib::Paths& clips) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
    clipper.AddPaths(clips, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftPositive,
                    ClipperLib::pftPositive);
    for (ClipperLib::Path& path : solution) path = Cleaned(path);
    return solution;
}

ClipperLib::Paths UnionPathWithPaths(const ClipperLib::Path& subject,
                                     const ClipperLib::Paths& clips) {
    return UnionPaths(ClipperLib::Paths{subject}, clips);
}

ClipperLib::Paths OffsetPath(const ClipperLib::Path& path, int delta) {
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::PolyTree tree;
    offset.Execute(tree, static_cast<double>(delta));
    ClipperLib::Paths closed;
    ClipperLib::ClosedPathsFromPolyTree(tree, closed);
    ClipperLib::Paths kept;
    for (ClipperLib::Path& contour : closed)
        if (std::fabs(ClipperLib::Area(contour)) > kMinOffsetArea)
            kept.push_back(std::move(contour));
    return kept;
}

ClipperLib::cInt OffsetHeightBound(const ClipperLib::Path& path, int delta) {
    constexpr ClipperLib::cInt kNear = ClipperLib::cInt{1} << 40;
    for (const ClipperLib::IntPoint& p : path)
        if (p.X > kNear || p.X < -kNear || p.Y > kNear || p.Y < -kNear)
            return std::numeric_limits<ClipperLib::cInt>::max();
    // The contour the offset works on: the closing copies of the first point
    // and repeated points left out, turning positively.
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == path[0]) --end;
    ClipperLib::Path source;
    source.reserve(end);
    for (std::size_t i = 0; i < end; ++i)
        if (source.empty() || source.back() != path[i]) source.push_back(path[i]);
    if (source.size() < 3) return 0;
    if (!ClipperLib::Orientation(source)) ClipperLib::ReversePath(source);
    // Each vertex gives some of: itself, its two edges' offset ends, a miter
    // point (1 + cos of the turn at least 0.5), or a squared corner's two
    // points within sqrt(2) |delta| (1 + cos below 0.5). The result's
    // contours run along these points' edges and through their crossings,
    // so they stay within the band of Y that the points span.
    const double d = delta;
    const std::size_t n = source.size();
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const auto take = [&](double y) {
        low = std::min(low, y);
        high = std::max(high, y);
    };
    ClipperLib::DoublePoint before = EdgeNormal(source[n - 1], source[0]);
    for (std::size_t j = 0; j < n; ++j) {
        const ClipperLib::DoublePoint after = EdgeNormal(source[j], source[(j + 1) % n]);
        const double y = static_cast<double>(source[j].Y);
        take(y);
        take(y + before.Y * d);
        take(y + after.Y * d);
        const double r = 1.0 + before.X * after.X + before.Y * after.Y;
        if (r > 0.45) take(y + (before.Y + after.Y) * (d / r));
        if (!(r > 0.55)) {
            take(y - 1.4143 * std::fabs(d));
            take(y + 1.4143 * std::fabs(d));
        }
        before = after;
    }
    if (!(low <= high)) return std::numeric_limits<ClipperLib::cInt>::max();
    // Room for rounding, and for the offset's use of an earlier edge's
    // normal after edges that turn by less than 1 / |delta| (at most a few
    // units off).
    return static_cast<ClipperLib::cInt>(std::ceil(high) - std::floor(low)) + 32;
}

}  // namespace JovSupport
