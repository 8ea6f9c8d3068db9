// Coverage hexagons of the points that act on a layer, the part of a region
// that nothing below supports, and candidate points on its rim.
#include <cmath>
#include <limits>

#include "autopoints/ContourProximity.h"
#include "autopoints/PathBounds.h"
#include "autopoints/SupportPointsList.h"

namespace JovSupport {
namespace {

double Distance(const ClipperLib::IntPoint& a, const ClipperLib::IntPoint& b) {
    const double dx = static_cast<double>(a.X - b.X), dy = static_cast<double>(a.Y - b.Y);
    return std::sqrt(dx * dx + dy * dy);
}

double TotalArea(const ClipperLib::Paths& paths) {
    double area = 0;
    for (const ClipperLib::Path& p : paths) area += ClipperLib::Area(p);
    return area;
}

}  // namespace

ClipperLib::Path SupportPointsList::CoverageHexagon(const ClipperLib::IntPoint& p,
                                                    const RHVector3& d, bool small) const {
    std::int64_t e = 0;
    if (small) {
        e = -static_cast<std::int64_t>(Threshold(3));
    } else {
        const double dz = d.z;
        if (dz > -0.333)
            e = 40000;
        else if (dz > -0.666)
            e = 20000;
        else if (dz > -0.9)
            e = 0;
        else if (dz <= -0.9)
            e = -15000;
        // NaN falls through all tests: e stays 0.
    }
    const std::int64_t R = Threshold(0) + e;
    const std::int64_t R2 = R / 2;
    const double h = std::sqrt(3.0) * static_cast<double>(R) * 0.5;
    const auto up = static_cast<ClipperLib::cInt>(std::trunc(static_cast<double>(p.Y) + h));
    const auto down = static_cast<ClipperLib::cInt>(std::trunc(static_cast<double>(p.Y) - h));
    return {{p.X + R, p.Y}, {p.X + R2, up},   {p.X - R2, up},
            {p.X - R, p.Y}, {p.X - R2, down}, {p.X + R2, down}};
}

std::vector<int> SupportPointsList::HexagonsTouching(int j) const {
    const ContourProximity outer(curOuters[j]);
    // Each hexagon is tested on its own; the list keeps their order.
    const long count = static_cast<long>(prevHexagons.size());
    std::vector<char> meets(prevHexagons.size(), 0);
#pragma omp parallel for schedule(dynamic, 4) if (count > 16)
    for (long i = 0; i < count; ++i) meets[i] = outer.Meets(prevHexagons[i]) ? 1 : 0;
    std::vector<int> touching;
    for (long i = 0; i < count; ++i)
        if (meets[i]) touching.push_back(static_cast<int>(i));
    return touching;
}

ClipperLib::Paths SupportPointsList::CoverageOfHexagons(const std::vector<int>& hexagons) {
    if (hexagons.empty()) return {};
    for (int i : hexagons) {
        // The point is carried on to the next layer; a point already carried
        // keeps its one hexagon, so points and hexagons stay paired.
        if (layerPointSet.Insert(prevPoints[i])) layerHexagons.push_back(prevHexagons[i]);
    }
    if (hexagons.size() == 1) return {prevHexagons[hexagons[0]]};
    ClipperLib::Paths others;
    for (std::size_t k = 1; k < hexagons.size(); ++k) others.push_back(prevHexagons[hexagons[k]]);
    return UnionPathWithPaths(prevHexagons[hexagons[0]], others);
}

void SupportPointsList::UnsupportedPart(int j, std::vector<int>& hexagons, SplitPaths& result) {
    const ClipperLib::Paths below = PreviousRegionPaths(curOverlaps[j]);
    const ClipperLib::Paths region = RegionPaths(curOuters[j], curHoles[j]);
    hexagons = HexagonsTouching(j);
    const ClipperLib::Paths coverage = CoverageOfHexagons(hexagons);
    const ClipperLib::Paths supported = UnionPaths(below, coverage);
    result = ClipPathTree(region, supported, ClipperLib::ctDifference, ClipperLib::pftEvenOdd,
                          ClipperLib::pftEvenOdd);
}

ClipperLib::Path SupportPointsList::BoundaryCandidates(const ClipperLib::Path& part) const {
    ClipperLib::Path candidates;
    const std::size_t n = part.size();
    const double spacing = Threshold(1);
    for (std::size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& v = part[i];
        candidates.push_back(v);
        const ClipperLib::IntPoint& next = part[(i + 1) % n];
        const double g = Distance(v, next);
        if (!(spacing > 0) || !(g > 1.5 * spacing)) continue;
        const double m = g / spacing;
        const float ux = static_cast<float>(static_cast<double>(next.X - v.X) / g);
        const float uy = static_cast<float>(static_cast<double>(next.Y - v.Y) / g);
        const float step = static_cast<float>(spacing);
        for (int k = 1; k < m; ++k) {
            const float x = static_cast<float>(v.X) + ux * step * static_cast<float>(k);
            const float y = static_cast<float>(v.Y) + uy * step * static_cast<float>(k);
            candidates.push_back({static_cast<ClipperLib::cInt>(std::trunc(x)),
                                  static_cast<ClipperLib::cInt>(std::trunc(y))});
        }
    }
    return candidates;
}

std::vector<double> SupportPointsList::CandidateScores(const ClipperLib::Path& candidates,
                                                       const std::vector<int>& hexagons) const {
    std::vector<double> scores;
    scores.reserve(candidates.size());
    for (const ClipperLib::IntPoint& c : candidates) {
        double e = prevPoints.empty() ? std::numeric_limits<double>::infinity()
                                      : Distance(c, prevPoints[0]);
        for (int i : hexagons) {
            const double d = Distance(c, prevPoints[i]);
            if (d <= 15500.0) {
                e = 0;
                break;
            }
            if (d < e) e = d;
        }
        scores.push_back(e);
    }
    return scores;
}

void SupportPointsList::PlaceOverhangPoint(const ClipperLib::IntPoint& c, const RHVector3& d, int j,
                                           const ClipperLib::Path& part, bool small,
                                           std::deque<ClipperLib::Path>& queue,
                                           std::vector<int>& hexagons, ClipperLib::Paths& holes) {
    const ClipperLib::Path hexagon = CoverageHexagon(c, d, small);
    prevPoints.push_back(c);
    prevHexagons.push_back(hexagon);
    // Only the new hexagon can change the touching list of this region.
    if (ContourProximity(curOuters[j]).Meets(hexagon))
        hexagons.push_back(static_cast<int>(prevHexagons.size() - 1));
    const SplitPaths rest =
        ClipPathTree(RegionPaths(part, holes), {hexagon}, ClipperLib::ctDifference,
                     ClipperLib::pftPositive, ClipperLib::pftPositive);
    if (rest.outers.empty()) return;
    // A hexagon that covers nothing of the part (radius 0) would
    // queue the same part again and again.
    if (!(TotalArea(rest.outers) + TotalArea(rest.holes) <
          ClipperLib::Area(part) + TotalArea(holes)))
        return;
    ClipperLib::Paths pieces = rest.outers;
    SortPathsByArea(pieces);
    for (ClipperLib::Path& piece : pieces) queue.push_back(std::move(piece));
    holes = rest.holes;
}

}  // namespace JovSupport
