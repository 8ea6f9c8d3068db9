// Layer polygons to regions (an outer contour with its holes), their order,
// and the regions of the layer below that each region stands on.
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

#include "autopoints/PathBounds.h"
#include "autopoints/SupportPointsList.h"

namespace JovSupport {
namespace {

// The test of a hole against a candidate outer contour: they overlap, and
// the contour is the larger.
bool HoleBelongsTo(const ClipperLib::Path& hole, const ClipperLib::Path& outer) {
    // The box test comes first because it is far cheaper than the clipping below.
    if (!PathBounds(hole).Meets(PathBounds(outer))) return false;
    // Areas are signed, so a clockwise hole of area -100 needs an outer contour above 100; one of
    // exactly 100 fails.
    if (!(ClipperLib::Area(outer) > -ClipperLib::Area(hole))) return false;
    // Even-odd fill counts the inside of a clockwise ring as filled; positive fill would find
    // nothing there.
    return !IntersectPathTree(hole, outer, ClipperLib::pftEvenOdd, ClipperLib::pftPositive)
                .outers.empty();
}

// Each hole goes to the smallest outer contour (the list is sorted largest
// first) that passes the test; unmatched holes are dropped.
void DistributeHoles(const ClipperLib::Paths& outers, const ClipperLib::Paths& holes,
                     std::vector<ClipperLib::Paths>& groups) {
    for (const ClipperLib::Path& hole : holes) {
        // The unsigned index is tested before it is decremented, so the body sees size - 1 down to
        // 0 and an empty list is skipped. The walk starts at the smallest contour, so the first
        // match is the tightest one.
        for (std::size_t i = outers.size(); i-- > 0;) {
            if (HoleBelongsTo(hole, outers[i])) {
                groups[i].push_back(hole);
                break;
            }
        }
    }
}

}  // namespace

// Sorts by signed area, largest first, so clockwise paths come last. Each area is computed once
// and an index list is sorted: areas 5, 9, 5 give the order 1, 0, 2, with the equal ones left in
// their old order.
void SortPathsByArea(ClipperLib::Paths& paths) {
    std::vector<double> areas(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) areas[i] = ClipperLib::Area(paths[i]);
    std::vector<std::size_t> order(paths.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return areas[a] > areas[b]; });
    ClipperLib::Paths sorted;
    sorted.reserve(paths.size());
    for (std::size_t i : order) sorted.push_back(std::move(paths[i]));
    paths.swap(sorted);
}

ClipperLib::Paths RegionPaths(const ClipperLib::Path& outer, const ClipperLib::Paths& holes) {
    ClipperLib::Paths paths;
    paths.reserve(holes.size() + 1);
    paths.push_back(outer);
    paths.insert(paths.end(), holes.begin(), holes.end());
    return paths;
}

// Erases the holes that share no area with the part; those that stay keep their order.
void KeepTouchingHoles(const ClipperLib::Path& part, ClipperLib::Paths& holes) {
    const PathBounds bounds(part);
    std::erase_if(holes, [&](const ClipperLib::Path& hole) {
        if (!bounds.Meets(PathBounds(hole))) return true;
        return IntersectPathTree(part, hole, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)
            .outers.empty();
    });
}

void SupportPointsList::ReadLayerRegions(ClipperLib::Paths& outers,
                                         std::vector<ClipperLib::Paths>& groups, int layer) const {
    outers.clear();
    groups.clear();
    // A layer out of range leaves both lists empty, which callers see as a layer without regions.
    if (layer < 0 || static_cast<std::size_t>(layer) >= polygonLayers.paths.size()) return;
    const ClipperLib::Paths& polygons = polygonLayers.paths[layer];
    const std::vector<std::string>* kinds =
        static_cast<std::size_t>(layer) < polygonLayers.layers.size()
            ? &polygonLayers.layers[layer].kinds
            : nullptr;
    ClipperLib::Paths holes;
    for (std::size_t j = 0; j < polygons.size(); ++j) {
        // Drops specks of either winding; an area of exactly 100 square units still goes.
        if (std::fabs(ClipperLib::Area(polygons[j])) <= 100.0) continue;
        // Polygons without a recorded kind count as outer contours.
        const bool hole = kinds && j < kinds->size() && (*kinds)[j] == "B";
        if (hole) {
            holes.push_back(polygons[j]);
        } else {
            outers.push_back(polygons[j]);
            groups.emplace_back();
        }
    }
    // Sorting cannot separate contours from their groups here, since every group is still empty.
    // DistributeHoles relies on this order.
    SortPathsByArea(outers);
    DistributeHoles(outers, holes, groups);
}

void SupportPointsList::MergeLayerRegions(ClipperLib::Paths& outers,
                                          std::vector<ClipperLib::Paths>& groups) const {
    if (outers.size() <= 1) return;
    ClipperLib::Paths all = outers;
    for (const ClipperLib::Paths& group : groups) all.insert(all.end(), group.begin(), group.end());
    // With positive fill a clockwise hole lowers the winding number: inside one outer contour 1 -
    // 1 = 0 stays open, but where a second outer contour covers the hole, 2 - 1 = 1 fills it.
    const SplitPaths united = ClipPathTree(all, {}, ClipperLib::ctUnion, ClipperLib::pftPositive,
                                           ClipperLib::pftPositive);
    outers = united.outers;
    // All holes now share one group, however many outer contours there are, so groups no longer
    // matches outers by index until AssignHoles deals them out again.
    groups.assign(1, united.holes);
}

// Pools the holes of all groups and deals them out afresh. The outer contours are reordered in
// place, and the result follows their new order.
std::vector<ClipperLib::Paths> SupportPointsList::AssignHoles(
    ClipperLib::Paths& outers, const std::vector<ClipperLib::Paths>& groups) const {
    ClipperLib::Paths holes;
    for (const ClipperLib::Paths& group : groups)
        holes.insert(holes.end(), group.begin(), group.end());
    std::vector<ClipperLib::Paths> assigned(outers.size());
    SortPathsByArea(outers);
    DistributeHoles(outers, holes, assigned);
    return assigned;
}

double SupportPointsList::RegionNetArea(int j) const {
    double area = ClipperLib::Area(curOuters[j]);
    // Clockwise holes have negative areas, so adding them subtracts: 1000 + (-200) = 800.
    if (static_cast<std::size_t>(j) < curHoles.size())
        for (const ClipperLib::Path& hole : curHoles[j]) area += ClipperLib::Area(hole);
    return area;
}

std::vector<std::vector<int>> SupportPointsList::FindOverlaps(
    const ClipperLib::Paths& belowOuters, const std::vector<ClipperLib::Paths>& belowHoles,
    const ClipperLib::Paths& outers, const std::vector<ClipperLib::Paths>& holes) {
    std::vector<PathBounds> previous(belowOuters.size());
    for (std::size_t i = 0; i < belowOuters.size(); ++i) previous[i].Add(belowOuters[i]);
    // The pairs whose boxes meet, each clipped on its own; every region's
    // list keeps the order of the regions below.
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t j = 0; j < outers.size(); ++j) {
        const PathBounds bounds(outers[j]);
        for (std::size_t i = 0; i < belowOuters.size(); ++i)
            if (bounds.Meets(previous[i])) pairs.emplace_back(int(j), int(i));
    }
    const long count = static_cast<long>(pairs.size());
    // Threads write neighbouring elements at the same time, which is sound for char but not for
    // the packed bits of vector<bool>.
    std::vector<char> common(pairs.size(), 0);
#pragma omp parallel for schedule(dynamic, 1) if (count > 1)
    for (long p = 0; p < count; ++p) {
        const auto [j, i] = pairs[static_cast<std::size_t>(p)];
        common[p] =
            !ClipPathTree(RegionPaths(outers[j], holes[j]),
                          RegionPaths(belowOuters[i], belowHoles[i]), ClipperLib::ctIntersection,
                          ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)
                 .outers.empty();
    }
    std::vector<std::vector<int>> overlaps(outers.size());
    // Gathered serially in pair order, so the lists come out ascending whichever thread finished
    // first.
    for (long p = 0; p < count; ++p)
        if (common[p]) overlaps[pairs[p].first].push_back(pairs[p].second);
    return overlaps;
}

// Covers layers first to last - 1, shifted by one place: for first 5 and last 8, out[1] to out[3]
// hold layers 5 to 7, and out[0] holds the previous regions that layer 5 is compared with.
void SupportPointsList::PrepareLayers(int first, int last, std::vector<PreparedLayer>& out,
                                      const std::function<void()>& alongside,
                                      const std::function<void(std::size_t)>& made) const {
    const long count = std::max(last - first, 0);
    out.assign(static_cast<std::size_t>(count) + 1, {});
    out[0].outers = prevOuters;
    out[0].holes = prevHoles;
    std::exception_ptr failure;
    // The regions of every layer, then the overlaps of every layer with the
    // one below, as tasks of the current team or of a team of their own;
    // alongside is a task of its own.
    const auto body = [&] {
        // The loops' bound is a copy of its own, and unsigned: clang 14 fails
        // to compile a taskloop whose bound the lambda captures, and warns
        // of a signed one.
        const std::size_t layers = static_cast<std::size_t>(count);
        if (alongside) {
#pragma omp task default(shared)
            try {
                alongside();
            } catch (...) {
                // An exception may not leave an OpenMP task, so it is kept here and rethrown once
                // the tasks are done.
                failure = std::current_exception();
            }
        }
#pragma omp taskloop grainsize(1) default(shared)
        for (std::size_t i = 1; i <= layers; ++i) {
            PreparedLayer& layer = out[i];
            std::vector<ClipperLib::Paths> raw;
            ReadLayerRegions(layer.outers, raw, first + static_cast<int>(i) - 1);
            MergeLayerRegions(layer.outers, raw);
            layer.holes = AssignHoles(layer.outers, raw);
        }
#pragma omp taskloop grainsize(1) default(shared)
        // A taskloop waits for its own tasks, so the regions of both layers are complete before
        // any overlap is sought. The alongside task is not part of that wait and may still be
        // running.
        for (std::size_t i = 1; i <= layers; ++i) {
            const PreparedLayer& below = out[i - 1];
            PreparedLayer& layer = out[i];
            layer.overlaps = FindOverlaps(below.outers, below.holes, layer.outers, layer.holes);
            // Layers finish in any order and on any thread, so made must bear concurrent calls; i
            // is the index into out, not the layer number.
            if (made) made(i);
        }
#pragma omp taskwait
    };
    // Inside a parallel region the tasks go to the team already there. Otherwise a team is opened,
    // in which one thread creates the tasks and the others help to run them.
    if (omp_in_parallel()) {
        body();
    } else {
#pragma omp parallel if (count > 1 || alongside)
#pragma omp single
        body();
    }
    if (failure) std::rethrow_exception(failure);
}

// Joins the chosen regions into one list, each outer contour followed by its holes. Every index
// must be valid in both prevOuters and prevHoles.
ClipperLib::Paths SupportPointsList::PreviousRegionPaths(const std::vector<int>& indices) const {
    ClipperLib::Paths paths;
    for (int i : indices) {
        paths.push_back(prevOuters[i]);
        paths.insert(paths.end(), prevHoles[i].begin(), prevHoles[i].end());
    }
    return paths;
}

}  // namespace JovSupport
