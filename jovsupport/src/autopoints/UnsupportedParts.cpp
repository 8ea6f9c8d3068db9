// Coverage hexagons of the points that act on a layer, the part of a region
// that nothing below supports, and candidate points on its rim.
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "autopoints/ContourProximity.h"
#include "autopoints/PathBounds.h"
#include "autopoints/SupportPointsList.h"
#include "autopoints/WorkTeam.h"

namespace JovSupport {
namespace {

// Hexagon tests that a plan makes without waking its team: with the grids
// made, each takes a few microseconds.
constexpr std::size_t kFewTests = 64;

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
    if (first >= prevHexagons.size()) return {};
    if (layerGrids_) return HexagonsTouching(layerGrids_->At(gridLayer_, j), first);
    return HexagonsTouching(ContourProximity(curOuters[j], prevHexagons.size() - first > 4), first);
}

std::vector<int> SupportPointsList::HexagonsTouching(const ContourProximity& outer,
                                                     std::size_t first) const {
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
    ClipperLib::Paths all;
    all.reserve(hexagons.size());
    for (int i : hexagons) all.push_back(prevHexagons[i]);
    return UnionOfHexagonPaths(std::move(all));
}

ClipperLib::Paths SupportPointsList::UnionOfHexagonPaths(ClipperLib::Paths all) const {
    if (all.empty()) return {};
    if (all.size() == 1) return all;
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
    ClipperLib::Paths paths;
    paths.reserve(hexagons.size());
    for (int i : hexagons) paths.push_back(prevHexagons[i]);
    return UnsupportedGeometry(curOuters[j], curHoles[j], prevOuters, prevHoles, curOverlaps[j],
                               paths);
}

SplitPaths SupportPointsList::UnsupportedGeometry(const ClipperLib::Path& outer,
                                                  const ClipperLib::Paths& holes,
                                                  const ClipperLib::Paths& belowOuters,
                                                  const std::vector<ClipperLib::Paths>& belowHoles,
                                                  const std::vector<int>& overlaps,
                                                  const ClipperLib::Paths& hexagons) const {
    ClipperLib::Paths below;
    for (int i : overlaps) {
        below.push_back(belowOuters[i]);
        below.insert(below.end(), belowHoles[i].begin(), belowHoles[i].end());
    }
    const ClipperLib::Paths region = RegionPaths(outer, holes);
    const ClipperLib::Paths supported = UnionPaths(below, UnionOfHexagonPaths(hexagons));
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

struct SupportPointsList::PlannedParts {
    // The regions that stand on the layer below, layer by layer.
    struct Site {
        int m, j;
    };
    std::vector<Site> sites;
    std::vector<std::size_t> firstSite;
    // By site, the hexagons it meets.
    std::vector<ClipperLib::Paths> touching;
    // By layer and region.
    std::vector<std::vector<RegionAhead>> regions;
    // By site, the part the team made and whether it was made.
    std::vector<SplitPaths> made;
    std::vector<char> madeOk;
    // The prepared layers, the index of the plan's first among them, and
    // the search.
    const std::vector<PreparedLayer>* layers = nullptr;
    std::size_t base = 0;
    const SupportPointsList* list = nullptr;

    // Makes site s's part; false when it fails.
    bool Make(std::size_t s, SplitPaths& part) const {
        const Site& site = sites[s];
        const std::size_t l = base + static_cast<std::size_t>(site.m);
        const PreparedLayer& layer = (*layers)[l];
        const PreparedLayer& below = (*layers)[l - 1];
        const std::size_t j = static_cast<std::size_t>(site.j);
        try {
            part = list->UnsupportedGeometry(layer.outers[j], layer.holes[j], below.outers,
                                             below.holes, layer.overlaps[j], touching[s]);
            return true;
        } catch (...) {
            return false;
        }
    }
};

void SupportPointsList::PlanWalk(int first, int count, const std::vector<PreparedLayer>& prepared,
                                 int preparedFrom, WalkPlan& plan, const ContourGrids& grids,
                                 WorkTeam* team) const {
    // The parts of the plan before are left to nobody; those begun end on
    // their own, with the entries they fill.
    if (plan.work) plan.work->Drop();
    plan.work.reset();
    plan.first = first;
    plan.points = prevPoints;
    plan.hexagons = prevHexagons;
    plan.carried.clear();
    const auto parts = std::make_shared<PlannedParts>();
    plan.parts = parts;
    count = std::max(count, 0);
    plan.tested.resize(prepared.size());
    for (int i = 0; i < first - preparedFrom && i < static_cast<int>(plan.tested.size()); ++i)
        plan.tested[static_cast<std::size_t>(i)].clear();
    const auto layerIndex = [&](int m) {
        return static_cast<std::size_t>(first + m - preparedFrom);
    };
    const auto layerAt = [&](int m) -> const PreparedLayer& { return prepared[layerIndex(m)]; };
    const auto testedAt = [&](int m) -> HexagonTests& { return plan.tested[layerIndex(m)]; };
    // The regions that stand on the layer below, layer by layer, and the
    // hexagons not yet tested against a layer's regions.
    std::vector<PlannedParts::Site>& sites = parts->sites;
    std::vector<std::size_t>& firstSite = parts->firstSite;
    firstSite.assign(static_cast<std::size_t>(count) + 1, 0);
    std::vector<std::vector<std::pair<const ClipperLib::Path*, std::vector<char>*>>> untested(
        static_cast<std::size_t>(count));
    for (int m = 0; m < count; ++m) {
        firstSite[static_cast<std::size_t>(m)] = sites.size();
        const PreparedLayer& layer = layerAt(m);
        for (std::size_t j = 0; j < layer.outers.size(); ++j)
            if (!layer.overlaps[j].empty()) sites.push_back({m, static_cast<int>(j)});
        if (sites.size() == firstSite[static_cast<std::size_t>(m)]) continue;
        for (const ClipperLib::Path& hexagon : plan.hexagons) {
            auto [it, added] = testedAt(m).try_emplace(hexagon);
            if (!added) continue;
            it->second.assign(layer.outers.size(), 0);
            untested[static_cast<std::size_t>(m)].emplace_back(&it->first, &it->second);
        }
    }
    firstSite[static_cast<std::size_t>(count)] = sites.size();
    // The tests in runs of hexagons of one layer, enough runs to share out
    // among the team.
    struct Run {
        int m;
        std::size_t from, to;
    };
    std::size_t layersToTest = 0;
    for (const auto& hexagons : untested) layersToTest += hexagons.empty() ? 0 : 1;
    const std::size_t wanted = 2 * static_cast<std::size_t>(team ? team->Size() : 1);
    const std::size_t runsPerLayer =
        layersToTest == 0 ? 1 : (wanted + layersToTest - 1) / layersToTest;
    std::vector<Run> runs;
    for (int m = 0; m < count; ++m) {
        const std::size_t n = untested[static_cast<std::size_t>(m)].size();
        const std::size_t runLength =
            std::max<std::size_t>(8, (n + runsPerLayer - 1) / runsPerLayer);
        for (std::size_t from = 0; from < n; from += runLength)
            runs.push_back({m, from, std::min(from + runLength, n)});
    }
    std::vector<ClipperLib::Paths>& touching = parts->touching;
    touching.resize(sites.size());
    int planned = count;
    // On the team: each layer's regions against the hexagons new to it, the
    // carrying on this thread, then the unsupported parts beside the walk.
    // A few tests are quicker here than the team's waking.
    std::size_t testCount = 0;
    for (const auto& hexagons : untested) testCount += hexagons.size();
    const std::function<void(std::size_t)> test = [&](std::size_t t) {
        const Run& run = runs[t];
        const auto& hexagons = untested[static_cast<std::size_t>(run.m)];
        // Runs of one layer start at different sites, so that they
        // seldom wait for one another's grid.
        const std::size_t lo = firstSite[static_cast<std::size_t>(run.m)];
        const std::size_t span = firstSite[static_cast<std::size_t>(run.m) + 1] - lo;
        for (std::size_t k = 0; k < span; ++k) {
            const std::size_t s = lo + (k + t) % span;
            const std::size_t j = static_cast<std::size_t>(sites[s].j);
            try {
                const ContourProximity& contour = grids.At(layerIndex(run.m), j);
                for (std::size_t h = run.from; h < run.to; ++h) {
                    try {
                        (*hexagons[h].second)[j] = contour.Meets(*hexagons[h].first) ? 1 : 0;
                    } catch (...) {
                        (*hexagons[h].second)[j] = 2;
                    }
                }
            } catch (...) {
                for (std::size_t h = run.from; h < run.to; ++h) (*hexagons[h].second)[j] = 2;
            }
        }
    };
    if (team && testCount >= kFewTests) {
        team->Run(runs.size(), test);
    } else {
        for (std::size_t t = 0; t < runs.size(); ++t) test(t);
    }
    {
        // The walk's carrying, with only the hexagons of the plan: each
        // standing region carries those it meets, each point once a layer.
        std::vector<int> carried(plan.hexagons.size());
        for (std::size_t i = 0; i < carried.size(); ++i) carried[i] = static_cast<int>(i);
        for (int m = 0; m < count && planned == count; ++m) {
            const PreparedLayer& layer = layerAt(m);
            std::vector<RegionAhead> regions(layer.outers.size());
            std::vector<const std::vector<char>*> answers(carried.size(), nullptr);
            if (firstSite[static_cast<std::size_t>(m)] < firstSite[static_cast<std::size_t>(m) + 1])
                for (std::size_t i = 0; i < carried.size(); ++i)
                    answers[i] =
                        &testedAt(m).at(plan.hexagons[static_cast<std::size_t>(carried[i])]);
            std::vector<int> next;
            IntPointSet seen;
            for (std::size_t s = firstSite[static_cast<std::size_t>(m)];
                 s < firstSite[static_cast<std::size_t>(m) + 1]; ++s) {
                const std::size_t j = static_cast<std::size_t>(sites[s].j);
                RegionAhead& a = regions[j];
                a.hexagonsBefore = carried.size();
                for (std::size_t i = 0; i < carried.size(); ++i) {
                    const char answer = (*answers[i])[j];
                    if (answer == 2) planned = m;
                    if (answer != 1) continue;
                    const std::size_t h = static_cast<std::size_t>(carried[i]);
                    a.hexagons.push_back(static_cast<int>(i));
                    touching[s].push_back(plan.hexagons[h]);
                    if (seen.Insert(plan.points[h])) next.push_back(carried[i]);
                }
            }
            if (planned != count) break;
            plan.carried.push_back(std::move(carried));
            parts->regions.push_back(std::move(regions));
            carried = std::move(next);
        }
    }
    const std::size_t made = firstSite[static_cast<std::size_t>(planned)];
    if (made == 0) return;
    // The work holds the plan's entries and reads the prepared layers, which
    // the walk keeps in place.
    parts->made.resize(made);
    parts->madeOk.assign(made, 0);
    parts->layers = &prepared;
    parts->base = layerIndex(0);
    parts->list = this;
    const auto part = [parts](std::size_t s) { parts->madeOk[s] = parts->Make(s, parts->made[s]); };
    if (team) {
        // The walk makes its first part itself: it needs it first.
        plan.work = team->Post(made, part, 1);
    } else {
        for (std::size_t s = 0; s < made; ++s) part(s);
    }
}

std::vector<SupportPointsList::RegionAhead> SupportPointsList::TakePlannedRegions(WalkPlan& plan,
                                                                                  std::size_t m) {
    // A part begun on the team that takes longer than this, its thread
    // likely held up, is made again here.
    constexpr std::chrono::microseconds kPatience(150);
    PlannedParts* parts = plan.parts.get();
    if (!parts || m >= parts->regions.size()) return {};
    std::vector<RegionAhead>& regions = parts->regions[m];
    for (std::size_t s = parts->firstSite[m]; s < parts->firstSite[m + 1]; ++s) {
        RegionAhead& a = regions[static_cast<std::size_t>(parts->sites[s].j)];
        bool ok = false;
        if (!plan.work || plan.work->Finish(s, kPatience)) {
            ok = parts->madeOk[s] != 0;
            if (ok) a.part = std::move(parts->made[s]);
        } else {
            ok = parts->Make(s, a.part);
        }
        if (ok)
            a.ready = true;
        else
            a = RegionAhead();
    }
    return std::move(regions);
}

bool SupportPointsList::PlanHolds(const WalkPlan& plan, int k) const {
    if (k < plan.first || k - plan.first >= static_cast<int>(plan.carried.size())) return false;
    const std::vector<int>& carried = plan.carried[static_cast<std::size_t>(k - plan.first)];
    if (carried.size() != prevHexagons.size() || carried.size() != prevPoints.size()) return false;
    for (std::size_t i = 0; i < carried.size(); ++i) {
        const std::size_t h = static_cast<std::size_t>(carried[i]);
        if (prevPoints[i] != plan.points[h] || prevHexagons[i] != plan.hexagons[h]) return false;
    }
    return true;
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
