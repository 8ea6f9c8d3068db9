/*
 * Turns the facets crossing one layer's cut height into the text of that layer's group. Each facet
 * gives one directed segment in whole units of 1e-5 mm; Chain links the segments by exactly equal
 * end points into contours, and Clipper unites these into a tree of outer contours and holes. A
 * walk of the tree collects polygons and areas, from which the peeling class is found and the text
 * is written. The direction of the segments matters throughout, because it decides what the
 * non-zero union fills.
 */
#include "LayerCutter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <polyclipping/clipper.hpp>

namespace jovslicer {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// A facet's cut runs from the edge where the walk along its winding comes
// down through the plane to the edge where it goes up: material on the left,
// so outer contours run counter-clockwise. Cuts join where one ends at the
// point where another starts.
struct Segment {
    IntPoint start, end;
};

// Orders by X, then Y. The sort and the binary search in Chain must both use this order.
bool Less(const IntPoint& a, const IntPoint& b) {
    return a.X != b.X ? a.X < b.X : a.Y < b.Y;
}

// The point where the edge from a corner below h to one at or above it meets
// the plane, always computed from the lower corner, so both facets of an edge
// get the same point.
IntPoint CutPoint(const MeshFacets& mesh, const double* below, const double* above, double h) {
    // The lower corner is strictly below h and the other is not, so the divisor is above 0 and t
    // lies in (0, 1]. From z 0 to z 10 with h 2.5, t is 0.25.
    const double t = (h - below[2]) / (above[2] - below[2]);
    const double x = below[0] + (above[0] - below[0]) * t - mesh.minX;
    const double y = below[1] + (above[1] - below[1]) * t - mesh.minY;
    // Rounding to whole units lets Chain compare points for equality: 12.345678 mm becomes
    // 1234568.
    return IntPoint(static_cast<cInt>(std::llround(x * kUnitsPerMm)),
                    static_cast<cInt>(std::llround(y * kUnitsPerMm)));
}

// In doubles, because the square of a large difference would overflow 64 bits. The result is only
// used for comparing.
double Distance2(const IntPoint& a, const IntPoint& b) {
    const double dx = static_cast<double>(a.X - b.X), dy = static_cast<double>(a.Y - b.Y);
    return dx * dx + dy * dy;
}

struct OpenChain {
    Path points;  // start point of every segment, then the end of the last
};

// Joins the segments into closed contours. Chains that do not close are
// linked end to the nearest start (their own included) until all close.
Paths Chain(const std::vector<Segment>& segments) {
    const std::size_t n = segments.size();
    // Segments by start point (ties by index), searched without indirection.
    struct Start {
        IntPoint point;
        std::uint32_t segment;
    };
    std::vector<Start> byFrom(n);
    for (std::size_t i = 0; i < n; ++i)
        byFrom[i] = {segments[i].start, static_cast<std::uint32_t>(i)};
    std::sort(byFrom.begin(), byFrom.end(), [](const Start& a, const Start& b) {
        if (a.point != b.point) return Less(a.point, b.point);
        return a.segment < b.segment;
    });
    std::vector<char> used(n, 0);
    // Finds the first segment starting at p, or the place where one would be. Equal start points
    // are adjacent in byFrom, so callers scan on from here.
    const auto firstFrom = [&](const IntPoint& p) {
        return std::lower_bound(byFrom.begin(), byFrom.end(), p,
                                [](const Start& s, const IntPoint& q) { return Less(s.point, q); });
    };
    // Takes the unused segment with the lowest index when several start at p, which keeps the
    // result the same from run to run; -1 means the chain ends here.
    const auto next = [&](const IntPoint& p) -> long {
        for (auto it = firstFrom(p); it != byFrom.end() && it->point == p; ++it)
            if (!used[it->segment]) return it->segment;
        return -1;
    };
    // Walks start at segments that nothing leads into, so that an open
    // chain is found whole; the closed loops come after.
    std::vector<char> led(n, 0);
    // For an open chain A-B-C, segment B-C is led and A-B is not. Starting at B-C would use it up
    // and leave A-B behind as a separate piece.
    for (std::size_t s = 0; s < n; ++s) {
        const IntPoint& end = segments[s].end;
        for (auto it = firstFrom(end); it != byFrom.end() && it->point == end; ++it)
            led[it->segment] = 1;
    }
    std::vector<std::uint32_t> starts;
    starts.reserve(n);
    for (std::size_t s = 0; s < n; ++s)
        if (!led[s]) starts.push_back(static_cast<std::uint32_t>(s));
    for (std::size_t s = 0; s < n; ++s)
        if (led[s]) starts.push_back(static_cast<std::uint32_t>(s));
    Paths closed;
    std::vector<OpenChain> open;
    for (const std::uint32_t s0 : starts) {
        if (used[s0]) continue;
        Path path;
        const IntPoint origin = segments[s0].start;
        long current = static_cast<long>(s0);
        bool isClosed = false;
        while (true) {
            used[current] = 1;
            path.push_back(segments[current].start);
            const IntPoint& end = segments[current].end;
            // The origin is not added again, as a closed path implies its last edge. Testing it
            // before looking for a follower ends the loop at the first return to the start.
            if (end == origin) {
                isClosed = true;
                break;
            }
            const long following = next(end);
            if (following < 0) {
                // No later segment supplies this point, so an open chain has to store it itself.
                path.push_back(segments[current].end);
                break;
            }
            current = following;
        }
        if (isClosed)
            closed.push_back(std::move(path));
        else
            open.push_back({std::move(path)});
    }
    // Rare (open seams, stray facets): quadratic in the open chains, bounded.
    constexpr std::size_t kMaxJoined = 1024;
    // Past the bound each chain is closed by a straight edge from its own end to its own start,
    // without looking at the others. At the bound the search makes about a million comparisons.
    if (open.size() > kMaxJoined) {
        for (OpenChain& c : open) closed.push_back(std::move(c.points));
        return closed;
    }
    std::vector<char> done(open.size(), 0);
    for (std::size_t i = 0; i < open.size(); ++i) {
        if (done[i]) continue;
        done[i] = 1;
        Path path = std::move(open[i].points);
        while (true) {
            // Taken anew each round, because the insert below moves the end and may reallocate the
            // path.
            const IntPoint& end = path.back();
            // Closing onto its own start is the distance to beat, and a tie closes the chain. With
            // the end at (10,0), its own start at (0,0) and another chain starting at (10,1), 1 is
            // less than 100, so the other chain is appended.
            double best = Distance2(end, path.front());
            long bestChain = -1;
            for (std::size_t j = 0; j < open.size(); ++j) {
                if (done[j]) continue;
                const double d = Distance2(end, open[j].points.front());
                if (d < best) {
                    best = d;
                    bestChain = static_cast<long>(j);
                }
            }
            if (bestChain < 0) break;
            done[bestChain] = 1;
            Path& more = open[bestChain].points;
            path.insert(path.end(), more.begin(), more.end());
        }
        closed.push_back(std::move(path));
    }
    return closed;
}

// Adding 0.0 turns a negative zero into a plain one, so "-0.000000" does not appear for it. If the
// conversion fails, nothing is appended.
void AppendFixed6(std::string& out, double value) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed, 6);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

void AppendInt(std::string& out, long long value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

// Units of 1e-5 mm as a decimal in mm with at most five decimals.
void AppendCoordinate(std::string& out, cInt value) {
    // The sign is written apart because the whole part may be 0: -50 units gives "-0.0005". The
    // magnitude is formed unsigned, so even the lowest value has one. 1234500 units gives
    // "12.345", and 1000000 gives "10".
    if (value < 0) out.push_back('-');
    const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    const unsigned long long units = static_cast<unsigned long long>(kUnitsPerMm);
    AppendInt(out, static_cast<long long>(magnitude / units));
    unsigned long long fraction = magnitude % units;
    if (fraction == 0) return;
    char digits[5];
    for (int k = 4; k >= 0; --k) {
        digits[k] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    // The fraction is not 0 here, so stripping zeros stops at a digit.
    int length = 5;
    while (digits[length - 1] == '0') --length;
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(length));
}

// Whole mm, truncated toward zero, as the layer's reader classifies it.
Path WholeMillimetres(const Path& path) {
    // Integer division drops the fraction on either side of zero: 1999999 units, or 19.99999 mm,
    // becomes 19.
    const cInt units = static_cast<cInt>(kUnitsPerMm);
    Path out;
    out.reserve(path.size());
    for (const IntPoint& p : path) out.emplace_back(p.X / units, p.Y / units);
    return out;
}

// With single-area limits 50 in row 0 and 200 in row 1, the level starts at 1. A 10 by 10 mm
// square has area 100, passes row 1 and fails row 0, so the class is 0. A second such square takes
// the level to -1, which reads 0. Holes are tested as well, but their negative area cannot exceed
// a single-area limit.
int PeelClass(const std::vector<PeelThreshold>& thresholds, const Paths& polygons,
              float totalArea) {
    const int rows = static_cast<int>(thresholds.size());
    long level = rows - 1;
    for (const Path& polygon : polygons) {
        const Path whole = WholeMillimetres(polygon);
        const double area = ClipperLib::Area(whole);
        for (int k = rows - 1; k >= 0; --k) {
            const PeelThreshold& t = thresholds[k];
            bool fails = (t.maxSingleArea > 0 && area > static_cast<double>(t.maxSingleArea)) ||
                         (t.maxTotalArea > 0 && totalArea > static_cast<float>(t.maxTotalArea));
            // The offset is the costly test, so it runs only when the area tests have not already
            // failed the row.
            if (!fails && t.maxWidth > 0) {
                ClipperLib::ClipperOffset offset(2.0, 0.25);
                offset.AddPath(whole, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
                Paths shrunk;
                // The halving is done in integers: maxWidth 5 shrinks by 2 on each side, so a
                // strip 6 mm wide keeps 2 mm and fails.
                offset.Execute(shrunk, -static_cast<double>(t.maxWidth / 2));
                fails = !shrunk.empty();
            }
            if (fails) --level;
        }
    }
    return level < 0 ? 0 : static_cast<int>(level);
}

}  // namespace

// Appends to out and leaves what is already there. Facets that do not cross the cut are skipped,
// so a longer list costs time but does not change the result.
void LayerCutter::Cut(const LayerSpec& layer, const std::vector<int>& facets, std::string& out) {
    const double h = layer.cut;
    std::vector<Segment> segments;
    segments.reserve(facets.size());
    for (int index : facets) {
        const Facet& f = mesh_.facets[index];
        const double* c[3] = {mesh_.Corner(f, 0), mesh_.Corner(f, 1), mesh_.Corner(f, 2)};
        bool below[3];
        // A corner exactly at h counts as above, so no corner is left undecided, and a facet lying
        // flat in the plane yields no cut.
        for (int k = 0; k < 3; ++k) below[k] = c[k][2] < h;
        int up = -1, down = -1;  // the edge from corner k to k + 1
        // Corner heights 0, 0, 10 with h 5 give up = 1 and down = 2: the cut starts on the edge
        // between corners 2 and 0 and ends on the edge from 1 to 2. A crossed triangle has exactly
        // one edge of each kind.
        for (int k = 0; k < 3; ++k) {
            const bool next = below[(k + 1) % 3];
            if (below[k] && !next) up = k;
            if (!below[k] && next) down = k;
        }
        if (up < 0 || down < 0) continue;
        const IntPoint start = CutPoint(mesh_, c[(down + 1) % 3], c[down], h);
        const IntPoint end = CutPoint(mesh_, c[up], c[(up + 1) % 3], h);
        // Both ends coincide when a facet only touches the plane with its top corner, or when the
        // cut rounds to a single point. Dropping it leaves no gap, since its neighbours meet at
        // that point.
        if (start != end) segments.push_back({start, end});
    }

    ClipperLib::PolyTree tree;
    if (!segments.empty()) {
        ClipperLib::Clipper clipper;
        for (const Path& p : Chain(segments))
            if (p.size() >= 3) clipper.AddPath(p, ClipperLib::ptSubject, true);
        // Where two bodies overlap the winding is 2, which still counts as filled; an even-odd
        // rule would leave a hole there.
        clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    }

    Paths polygons;
    std::vector<char> holes;
    const double unitArea = kUnitsPerMm * kUnitsPerMm;
    double total = 0, largest = 0;
    // The walk visits a parent before its children, which gives the file its order. Without
    // segments the tree is empty and the group has no polygons.
    for (ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        if (node->Contour.size() < 3) continue;
        // Holes have negative area, so a plain sum subtracts them: a 10 by 10 mm square with a 4
        // by 4 hole gives 100 - 16 = 84.
        const double area = ClipperLib::Area(node->Contour);
        total += area;
        if (!node->IsHole()) {
            // The direct children of an outer contour are its holes. Islands inside those holes
            // are nodes of their own and compete separately for the largest.
            double island = area;
            for (const ClipperLib::PolyNode* hole : node->Childs)
                island += ClipperLib::Area(hole->Contour);
            largest = std::max(largest, island);
        }
        polygons.push_back(node->Contour);
        holes.push_back(node->IsHole());
    }
    total /= unitArea;
    largest /= unitArea;

    std::string totalText, largestText;
    AppendFixed6(totalText, std::max(total, 0.0));
    AppendFixed6(largestText, largest);
    int peelClass = 0;
    if (!thresholds_.empty()) {
        // Parsed back from the six-decimal text, so the class rests on the same rounded number
        // that stands in the file.
        float written = 0;
        std::from_chars(totalText.data(), totalText.data() + totalText.size(), written);
        peelClass = PeelClass(thresholds_, polygons, written);
    }

    std::size_t points = 0;
    for (const Path& p : polygons) points += p.size();
    // An estimate of the text length that saves reallocations; longer text still fits, as the
    // string grows.
    out.reserve(out.size() + 160 + 48 * polygons.size() + 20 * points);
    out += "<g id=\"layer";
    AppendInt(out, layer.index);
    out += "\" z=\"";
    AppendFixed6(out, layer.top);
    out += "\" FP=\"";
    AppendInt(out, peelClass);
    out += "\" TotalArea=\"";
    out += totalText;
    out += "\" LargestArea=\"";
    out += largestText;
    out += "\">";
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        out += holes[i] ? "<polygon style=\"fill: black\" points=\""
                        : "<polygon style=\"fill: white\" points=\"";
        const Path& p = polygons[i];
        for (std::size_t k = 0; k < p.size(); ++k) {
            if (k) out.push_back(' ');
            AppendCoordinate(out, p[k].X);
            out.push_back(',');
            AppendCoordinate(out, p[k].Y);
        }
        out += "\"/>";
    }
    out += "</g>\n";
}

}  // namespace jovslicer
