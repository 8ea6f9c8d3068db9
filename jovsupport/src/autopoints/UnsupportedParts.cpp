// Coverage hexagons of the points that act on a layer, the part of a region
// that nothing below supports, and candidate points on its rim.
#include <omp.h>

#include <cmath>
#include <limits>
#include <mutex>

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
    return HexagonsTouching(j, 0);
}

std::vector<int> SupportPointsList::HexagonsTouching(int j, std::size_t first) const {
    // On this thread: with the contour's edges in a grid each test is short,
    // and a team woken for every region of every layer would spin through
    // the rest of the walk.
    const ContourProximity outer(curOuters[j], prevHexagons.size() - first > 4);
    std::vector<int> touching;
    for (std::size_t i = first; i < prevHexagons.size(); ++i)
        if (outer.Meets(prevHexagons[i])) touching.push_back(static_cast<int>(i));
    return touching;
}

ClipperLib::Paths SupportPointsList::CoverageOfHexagons(const std::vector<int>& hexagons) {
    CarryHexagons(hexagons);
    return UnionOfHexagons(hexagons);
}

void SupportPointsList::CarryHexagons(const std::vector<int>& hexagons) {
    for (int i : hexagons) {
        // The point is carried on to the next layer; a point already carried
        // keeps its one hexagon, so points and hexagons stay paired.
        if (layerPointSet.Insert(prevPoints[i])) layerHexagons.push_back(prevHexagons[i]);
    }
}

ClipperLib::Paths SupportPointsList::UnionOfHexagons(const std::vector<int>& hexagons) const {
    if (hexagons.empty()) return {};
    if (hexagons.size() == 1) return {prevHexagons[hexagons[0]]};
    ClipperLib::Paths all;
    all.reserve(hexagons.size());
    for (int i : hexagons) all.push_back(prevHexagons[i]);
    // The points carried up keep their hexagons, so a region often meets
    // the very hexagons that a region of the layer below met: their union is
    // made once.
    {
        const std::lock_guard<std::mutex> lock(coverageMutex_);
        for (const CoverageEntry& e : coverageCache_)
            if (e.hexagons == all) return e.coverage;
    }
    const ClipperLib::Paths coverage =
        UnionPathWithPaths(all.front(), ClipperLib::Paths(all.begin() + 1, all.end()));
    const std::lock_guard<std::mutex> lock(coverageMutex_);
    if (coverageCache_.size() < kCoverageCacheSize) {
        coverageCache_.push_back({std::move(all), coverage});
    } else {
        coverageCache_[coverageNext_] = {std::move(all), coverage};
        coverageNext_ = (coverageNext_ + 1) % kCoverageCacheSize;
    }
    return coverage;
}

SplitPaths SupportPointsList::UnsupportedGeometry(int j, const std::vector<int>& hexagons) const {
    const ClipperLib::Paths below = PreviousRegionPaths(curOverlaps[j]);
    const ClipperLib::Paths region = RegionPaths(curOuters[j], curHoles[j]);
    const ClipperLib::Paths supported = UnionPaths(below, UnionOfHexagons(hexagons));
    return ClipPathTree(region, supported, ClipperLib::ctDifference, ClipperLib::pftEvenOdd,
                        ClipperLib::pftEvenOdd);
}

void SupportPointsList::UnsupportedPart(int j, std::vector<int>& hexagons, SplitPaths& result) {
    hexagons = HexagonsTouching(j);
    CarryHexagons(hexagons);
    result = UnsupportedGeometry(j, hexagons);
}

void SupportPointsList::UnsupportedPart(int j, RegionAhead& ahead, std::vector<int>& hexagons,
                                        SplitPaths& result) {
    // Only hexagons placed in this layer, after the look ahead, can add to
    // the region's list; without them its part is the one found.
    const std::vector<int> later = HexagonsTouching(j, ahead.hexagonsBefore);
    hexagons = std::move(ahead.hexagons);
    hexagons.insert(hexagons.end(), later.begin(), later.end());
    CarryHexagons(hexagons);
    result = later.empty() ? std::move(ahead.part) : UnsupportedGeometry(j, hexagons);
}

void SupportPointsList::LookAhead(std::vector<RegionAhead>& ahead) const {
    const long count = static_cast<long>(curOuters.size());
    ahead.assign(curOuters.size(), {});
    // The regions of a layer are apart: each one's hexagons and unsupported
    // part, from the hexagons of the layers below, are made side by side (on
    // one thread the walk makes them itself). A region that fails here is
    // made again in the walk, which then meets the failure where it always
    // did.
    long standing = 0;
    for (long j = 0; j < count; ++j) standing += curOverlaps[j].empty() ? 0 : 1;
    if (standing < 2) return;
#pragma omp parallel
    if (omp_get_num_threads() > 1) {
#pragma omp for schedule(dynamic, 1)
        for (long j = 0; j < count; ++j) {
            if (curOverlaps[j].empty()) continue;
            RegionAhead& a = ahead[static_cast<std::size_t>(j)];
            try {
                a.hexagonsBefore = prevHexagons.size();
                a.hexagons = HexagonsTouching(static_cast<int>(j));
                a.part = UnsupportedGeometry(static_cast<int>(j), a.hexagons);
                a.ready = true;
            } catch (...) {
                a = RegionAhead();
            }
        }
    }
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
