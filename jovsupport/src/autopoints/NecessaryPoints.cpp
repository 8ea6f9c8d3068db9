// The bottom-up walk over the layers: what the layer below supports, what
// sticks out beyond it, and a point wherever something would hang in the air.
#include <algorithm>
#include <cmath>

#include <omp.h>

#include "autopoints/ContourProximity.h"
#include "autopoints/SupportPointsList.h"
#include "autopoints/WorkTeam.h"
#include "core/DebugLog.h"
#include "jovsupport/JovSupport.h"

namespace JovSupport {
namespace {

double RoundCentis(double v) {
    return std::round(v * 100) / 100;
}

double NetArea(const ClipperLib::Path& outer, const ClipperLib::Paths& holes) {
    double area = ClipperLib::Area(outer);
    for (const ClipperLib::Path& hole : holes) area += ClipperLib::Area(hole);
    return area;
}

}  // namespace

int SupportPointsList::Threshold(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < thresholds.size() ? thresholds[i] : 0;
}

void SupportPointsList::IndexFlatFacets() {
    flatFacetsByHeight_.clear();
    for (const auto& [facet, height] : sliceMesh.downFacingHeights)
        flatFacetsByHeight_[height].push_back(facet);
}

void SupportPointsList::FirstLayerRegions(int f) {
    std::vector<ClipperLib::Paths> raw;
    ReadLayerRegions(prevOuters, raw, f);
    MergeLayerRegions(prevOuters, raw);
    prevHoles = AssignHoles(prevOuters, raw);
    prevSmallFlags.clear();
    for (std::size_t j = 0; j < prevOuters.size(); ++j)
        prevSmallFlags.push_back(NetArea(prevOuters[j], prevHoles[j]) <= smallRegionArea);
}

void SupportPointsList::SampleFirstLayer(int f, double z0, double r) {
    prevPoints = SampleRegions(prevOuters, prevHoles, z0, r);
    // Above the lowest layer the first regions stand on nothing.
    if (f > 0) {
        for (std::size_t j = 0; j < prevOuters.size(); ++j) {
            const bool held = std::any_of(
                prevPoints.begin(), prevPoints.end(), [&](const ClipperLib::IntPoint& p) {
                    return ClipperLib::PointInPolygon(p, prevOuters[j]) != 0;
                });
            if (!held) pointlessIslands.push_back({prevOuters[j], prevHoles[j], z0});
        }
    }
    prevHexagons.clear();
    for (const ClipperLib::IntPoint& p : prevPoints)
        prevHexagons.push_back(CoverageHexagon(p, RHVector3(0.0, 0.0, -1.0), true));
}

void SupportPointsList::TreatRegion(int j, int k, double z, double r, RegionAhead* ahead) {
    const double G = RegionNetArea(j);
    if (curOverlaps[j].empty()) {
        curSmallFlags.push_back(G <= smallRegionArea);
        SupportIsland(j, z, r);
        return;
    }
    bool small = true;
    for (int i : curOverlaps[j]) {
        if (!prevSmallFlags[i]) {
            small = false;
            break;
        }
    }
    if (small) small = G <= smallRegionArea;
    curSmallFlags.push_back(small);

    std::vector<int> hexagons;
    SplitPaths unsupported;
    if (ahead && ahead->ready)
        UnsupportedPart(j, *ahead, hexagons, unsupported);
    else
        UnsupportedPart(j, hexagons, unsupported);
    if (unsupported.outers.empty()) return;
    SortPathsByArea(unsupported.outers);
    for (const ClipperLib::Path& P : unsupported.outers) {
        ClipperLib::Paths holes = unsupported.holes;
        std::deque<ClipperLib::Path> queue{P};
        while (!queue.empty()) {
            const ClipperLib::Path A = std::move(queue.front());
            queue.pop_front();
            KeepTouchingHoles(A, holes);
            const double a = NetArea(A, holes);
            if (a < minPartArea) continue;
            if (prevPoints.empty()) {
                SupportPart(A, holes, j, z, r);
                continue;
            }
            const ClipperLib::Path candidates = BoundaryCandidates(A);
            const std::vector<double> scores = CandidateScores(candidates, hexagons);
            const auto best = std::max_element(scores.begin(), scores.end());
            if (best != scores.end() && *best > 0) {
                const ClipperLib::IntPoint c = candidates[best - scores.begin()];
                const RHVector3 d = ContactOnMesh(c, small, k, j, r, z);
                PlaceOverhangPoint(c, d, j, A, small, queue, hexagons, holes);
            } else if (a / G > minPartRatio) {
                SupportPart(A, holes, j, z, r);
            }
        }
    }
}

bool SupportPointsList::Walk(int f, int n, double z0, double r) {
    // Regions and overlaps depend only on the layers, not on the walk: all
    // are made on every thread, while one samples the first layer. The
    // plans' work reads a layer and the one below it there while the walk
    // holds copies; on a team the edge grids of the layers' outer contours
    // are made beside the sampling too.
    const bool team = omp_get_max_threads() > 1;
    std::vector<PreparedLayer> prepared;
    const int preparedFrom = f;
    ContourGrids grids(static_cast<std::size_t>(std::max(n - f, 1)));
    const auto filed = [&](std::size_t i) {
        grids.Set(i, prepared[i].outers);
        if (team) grids.Make(i);
    };
    const auto sample = [&] { SampleFirstLayer(f, z0, r); };
    PrepareLayers(f + 1, n, prepared, sample, filed);
    grids.Set(0, prepared[0].outers);

    double z = RoundCentis(z0 + layerThickness);
    char cancel = 0;
    // On a team the hexagon tests of the layers ahead are made on its
    // threads and their unsupported parts beside the walk, for as long as
    // no point is added: over more layers while the plans hold, fewer once
    // points come. Alone, the walk makes each region's itself.
    WorkTeam workers(team ? omp_get_max_threads() : 1);
    constexpr int kLongestPlan = 64;
    int window = 4;
    WalkPlan plan;
    plan.first = f + 1;
    std::vector<RegionAhead> ahead;
    // The grids serve this walk only.
    struct GridsInUse {
        SupportPointsList& list;
        ~GridsInUse() { list.layerGrids_ = nullptr; }
    } inUse{*this};
    if (workers.Size() > 1) layerGrids_ = &grids;
    for (int k = f + 1; k < n; ++k) {
        const double share = static_cast<double>(k + 1) / n;
        callProgress(static_cast<float>(50.0 + 50.0 * share), &cancel);
        progress(static_cast<float>(20.0 + 30.0 * share), &cancel);
        if (cancel == 1) return false;

        layerPointSet.Clear();
        layerHexagons.clear();
        curSmallFlags.clear();
        if (workers.Size() > 1 && !PlanHolds(plan, k)) {
            const int used = k - plan.first;
            if (k > f + 1)
                window = used >= static_cast<int>(plan.carried.size())
                             ? std::min(2 * window, kLongestPlan)
                             : std::max(4, 2 * used);
            PlanWalk(k, std::min(window, n - k), prepared, preparedFrom, plan, grids, &workers);
        }
        const PreparedLayer& layer = prepared[static_cast<std::size_t>(k - preparedFrom)];
        gridLayer_ = static_cast<std::size_t>(k - preparedFrom);
        ahead = TakePlannedRegions(plan, static_cast<std::size_t>(k - plan.first));
        ahead.resize(layer.outers.size());
        curOuters = layer.outers;
        curHoles = layer.holes;
        curOverlaps = layer.overlaps;
        for (int j = 0; j < static_cast<int>(curOuters.size()); ++j)
            TreatRegion(j, k, z, r, &ahead[static_cast<std::size_t>(j)]);

        prevPoints = std::move(layerPointSet.points);
        layerPointSet.Clear();
        prevHexagons.swap(layerHexagons);
        prevSmallFlags.swap(curSmallFlags);
        prevOuters = std::move(curOuters);
        prevHoles = std::move(curHoles);
        z = RoundCentis(z + layerThickness);
    }
    return true;
}

void SupportPointsList::FindNecessarySupportPointsNew(double r, std::vector<PointRecord>& result) {
    foundPoints.clear();
    prevOuters.clear();
    prevHoles.clear();
    prevSmallFlags.clear();
    prevPoints.clear();
    prevHexagons.clear();
    curOuters.clear();
    curHoles.clear();
    curOverlaps.clear();
    curSmallFlags.clear();
    layerPointSet.Clear();
    layerHexagons.clear();
    pointlessIslands.clear();
    islandPoints.clear();
    {
        const std::lock_guard<std::mutex> lock(coverageMutex_);
        coverageCache_.clear();
        coverageNext_ = 0;
    }
    if (thresholds.size() < 4 || Threshold(1) <= 0 || Threshold(2) <= 0) {
        DebugLog(
            "JovSupport::SupportPointsList::FindNecessarySupportPointsNew===> Error: "
            "spacings must be positive: %d %d",
            Threshold(1), Threshold(2));
        return;
    }
    IndexFlatFacets();

    const int n =
        static_cast<int>(std::min(polygonLayers.paths.size(), polygonLayers.layers.size()));
    int f = 0;
    while (f < n && polygonLayers.paths[f].empty()) ++f;
    if (f == n) f = 0;
    const double z0 = RoundCentis(f * layerThickness + layerThickness * 0.5);
    FirstLayerRegions(f);
    if (!Walk(f, n, z0, r)) return;

    SupportPointlessIslands(r);
    // The islands' points first: the build visits the list from its end, so
    // the walk's points take their routes as they did without them.
    std::vector<SupportPoint> points = islandPoints;
    points.insert(points.end(), foundPoints.begin(), foundPoints.end());
    result.clear();
    _items2.clear();
    for (const SupportPoint& p : points) {
        result.push_back({r, p.position.x, p.position.y, p.position.z, p.direction.x, p.direction.y,
                          p.direction.z});
        auto record = std::make_shared<SupportData>();
        record->type = JOVSUPPORT_KIND_SPHERE;
        record->position =
            Vector3f(static_cast<float>(p.position.x), static_cast<float>(p.position.y),
                     static_cast<float>(p.position.z));
        record->direction = p.direction;
        record->values[2] = r;
        record->UpdateTransform();
        _items2.push_back(std::move(record));
    }
}

}  // namespace JovSupport
