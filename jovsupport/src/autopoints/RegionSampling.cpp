// Covering whole regions with points: contour points kept inside by the
// contact radius, a triangular lattice inside, a fallback for narrow
// regions, merging of crowded candidates and the test against found points.
#include <omp.h>

#include <cmath>
#include <exception>
#include <limits>

#include "autopoints/SupportPointsList.h"
#include "core/DebugLog.h"

namespace JovSupport {
namespace {

// Turns regions into contact points in two stages: sampling gathers candidates from the inset
// outer contour, the widened holes and a lattice, or from a fallback when the inset vanishes;
// acceptance then drops those outside the region or close to earlier points. During the walk
// accepted points go into foundPoints, against which later regions and layers are tested, so the
// order of calls shapes the result. Islands left without a point are noted in pointlessIslands.
// SupportPointlessIslands has to run after the walk has filled that list; it samples each island
// by itself and fills islandPoints.
constexpr double kDegreesPerRadian = 180.0 / 3.141592653589793;
// Contours of this many points or more have their two insets made side by
// side on a team.
constexpr std::size_t kLatticeAheadSize = 256;
// The lattice's inset of the outer contour.
constexpr int kLatticeInset = 10000;

double Length(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// Rounds toward zero, so 2.7 gives 2 and -2.7 gives -2. A point computed on an edge can thereby
// land just outside its polygon, which is why callers test again.
ClipperLib::cInt Trunc(double v) {
    return static_cast<ClipperLib::cInt>(std::trunc(v));
}

// Signed integer mean of the points, truncated toward zero.
ClipperLib::IntPoint Centroid(const ClipperLib::Path& path) {
    // This is the mean of the vertices, not of the area: dense stretches of the contour pull it,
    // and in a concave contour it may lie outside. The path must not be empty, since its size is
    // the divisor.
    ClipperLib::cInt sx = 0, sy = 0;
    for (const ClipperLib::IntPoint& p : path) {
        sx += p.X;
        sy += p.Y;
    }
    const auto n = static_cast<ClipperLib::cInt>(path.size());
    return {sx / n, sy / n};
}

// PointInPolygon gives -1 on the edge, so a point on a hole's rim counts as in the hole.
bool InNoHole(const ClipperLib::IntPoint& p, const ClipperLib::Paths& holes) {
    for (const ClipperLib::Path& hole : holes)
        if (ClipperLib::PointInPolygon(p, hole) != 0) return false;
    return true;
}

// Points every 0.3 mm along long edges, edge midpoints along runs of short
// ones, or else the centroid (or the first vertex): the region is too narrow
// for the inset contour. The walk's rule ends the edge walk at any edge
// longer than 0.3 mm, even one of up to 0.6 mm that gives no point, so that
// such a region gets no point at all; with pointsOnly the walk ends only
// where a point was added, and the centroid stands in otherwise.
void NarrowRegionPoints(const ClipperLib::Path& outer, const ClipperLib::Paths& holes,
                        ClipperLib::Path& candidates, bool pointsOnly) {
    const std::size_t n = outer.size();
    if (n == 0) return;
    if (n != 1) {
        double sum = 0;
        bool added = false;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const ClipperLib::IntPoint& a = outer[i];
            const ClipperLib::IntPoint& b = outer[i + 1];
            const double dx = static_cast<double>(b.X - a.X), dy = static_cast<double>(b.Y - a.Y);
            const double L = Length(dx, dy);
            if (L > 3000) {
                const double ux = L > 0 ? dx / L : 0, uy = L > 0 ? dy / L : 0;
                // Whole steps of 3000 units that fit the edge. The loop below stops before the
                // last one: a length of 10000 gives t = 3 and points at 3000 and 6000, a length of
                // 5000 gives t = 1 and none.
                const std::int64_t t = static_cast<std::int64_t>(std::trunc(L)) / 3000;
                if (!pointsOnly || t > 1) added = true;
                for (std::int64_t k = 1; k < t; ++k)
                    candidates.push_back({Trunc(static_cast<double>(a.X) + ux * 3000.0 * k),
                                          Trunc(static_cast<double>(a.Y) + uy * 3000.0 * k)});
            } else {
                // Short edges add up until they pass 3000, then the midpoint of the current edge
                // is taken. With edges of 1400 the sums are 1400, 2800, 4200, so the third edge
                // gives the point. A long edge in between leaves the sum as it is.
                sum += L;
                if (sum > 3000) {
                    added = true;
                    candidates.push_back({(a.X + b.X) / 2, (a.Y + b.Y) / 2});
                    sum = 0;
                }
            }
        }
        if (added) return;
    }
    // Also reached by a contour of one point, whose centroid is that point. The first vertex
    // stands in when the centroid lies in a hole or outside; being on the outline, it passes the
    // later polygon test.
    const ClipperLib::IntPoint centre = Centroid(outer);
    if (InNoHole(centre, holes) && ClipperLib::PointInPolygon(centre, outer) != 0)
        candidates.push_back(centre);
    else
        candidates.push_back(outer[0]);
}

// The lattice of a contour lower than half a row step has no point strictly
// inside it: the first lattice's bottom row lies on its lowest Y, every other
// row of both above its highest.
bool LatticeMissesInset(const ClipperLib::Path& outer, ClipperLib::cInt T) {
    // The bound can be too high but not too low, so a lattice that would give points is not
    // skipped. With T = 20000 half a row is about 17320 units, so a bound of 17000 skips the
    // lattice and one of 18000 keeps it.
    const double halfRow = static_cast<double>(T / 2) * std::sqrt(3.0);
    return static_cast<double>(OffsetHeightBound(outer, -kLatticeInset)) + 2.0 < halfRow;
}

}  // namespace

// Regions are handled in list order, and each one's accepted points already count against the
// next, because AcceptCandidates adds them to foundPoints at once.
ClipperLib::Path SupportPointsList::SampleRegions(const ClipperLib::Paths& outers,
                                                  const std::vector<ClipperLib::Paths>& groups,
                                                  double z, double r) {
    ClipperLib::Path accepted;
    // At 1.1 mm or lower no region gets a point here. SupportIsland then files its region as
    // pointless, so it is still sampled after the walk.
    if (z <= 1.1) return accepted;
    for (std::size_t i = 0; i < outers.size(); ++i) {
        ClipperLib::Path candidates;
        // There may be fewer hole groups than outers; a region without a group is sampled as
        // solid.
        if (i < groups.size() && !groups[i].empty())
            SampleRegionWithHoles(outers[i], groups[i], z, candidates, r);
        else
            SampleRegion(outers[i], z, candidates, r);
        AcceptCandidates(outers[i], candidates, z, accepted, r);
    }
    return accepted;
}

void SupportPointsList::SampleRegion(const ClipperLib::Path& outer, double z,
                                     ClipperLib::Path& candidates, double r) const {
    SampleRegionWithHoles(outer, {}, z, candidates, r);
}

// Passes the walk's rule for narrow regions, under which the candidate list may stay empty;
// IslandPoints asks for the other rule.
void SupportPointsList::SampleRegionWithHoles(const ClipperLib::Path& outer,
                                              const ClipperLib::Paths& holes, double z,
                                              ClipperLib::Path& candidates, double r) const {
    SampleRegionWithHoles(outer, holes, z, candidates, r, false);
}

void SupportPointsList::SampleRegionWithHoles(const ClipperLib::Path& outer,
                                              const ClipperLib::Paths& holes, double z,
                                              ClipperLib::Path& candidates, double r,
                                              bool narrowPointsOnly) const {
    // The contact radius plus 0.1 mm keeps the whole contact inside the outline. For r = 0.4 the
    // inset is 0.5 mm, or 5000 units.
    const int inset = static_cast<int>(std::trunc((r + 0.1) * kClipperUnitsPerMm));
    const ClipperLib::cInt T = Threshold(2);
    // No lattice inset where no lattice point could fall inside it. On a
    // team, a large contour's is made by another thread meanwhile; its
    // failure is raised where it would be made.
    const bool withLattice = T > 0 && !LatticeMissesInset(outer, T);
    // Outside an active parallel region no other thread could take the task, so the lattice inset
    // is then made further down, once it is needed.
    const bool latticeAhead = withLattice && omp_in_parallel() && outer.size() >= kLatticeAheadSize;
    ClipperLib::Paths inner, latticeInset;
    std::exception_ptr latticeFailure;
    if (latticeAhead) {
        // The task writes latticeInset and latticeFailure, this thread inner and innerFailure, so
        // no lock is needed. Exceptions may not leave a task or the taskgroup block, hence both
        // are caught and kept until the group has ended and the task no longer uses these locals.
        std::exception_ptr innerFailure;
#pragma omp taskgroup
        {
#pragma omp task default(shared)
            try {
                latticeInset = OffsetPath(outer, -kLatticeInset);
            } catch (...) {
                latticeFailure = std::current_exception();
            }
            try {
                inner = OffsetPath(outer, -inset);
            } catch (...) {
                innerFailure = std::current_exception();
            }
        }
        if (innerFailure) std::rethrow_exception(innerFailure);
    } else {
        inner = OffsetPath(outer, -inset);
    }
    // The contour is too narrow for the contact radius. A lattice failure is dropped on this path,
    // just as the lattice inset would not have been made at all without a team.
    if (inner.empty()) {
        NarrowRegionPoints(outer, holes, candidates, narrowPointsOnly);
        return;
    }
    // The order of outer contour, holes and lattice matters: AddCandidate merges each new point
    // with what is already listed, and acceptance favours earlier entries.
    for (const ClipperLib::Path& path : inner) SampleContour(path, z, candidates);
    for (const ClipperLib::Path& hole : holes) {
        // Offset by itself, a hole is treated as an outer contour whichever way it turns, so the
        // positive delta widens it into the region. Parents come before children in the result, so
        // the first path is the outermost one.
        const ClipperLib::Paths around = OffsetPath(hole, inset);
        if (!around.empty()) SampleContour(around[0], z, candidates);
    }
    if (!withLattice) return;
    if (latticeFailure) std::rethrow_exception(latticeFailure);
    if (!latticeAhead) latticeInset = OffsetPath(outer, -kLatticeInset);
    const double s = std::sqrt(3.0);
    // Two rectangular grids, T apart in X and T * sqrt(3) in Y, are laid with the second shifted
    // by half a step both ways. Together they form equilateral triangles of side T: the shift
    // (T/2, 0.866 T) has length T.
    const double rowStep = static_cast<double>(T) * s;
    for (const ClipperLib::Path& p : latticeInset) {
        ClipperLib::cInt minX = std::numeric_limits<ClipperLib::cInt>::max(), minY = minX;
        ClipperLib::cInt maxX = std::numeric_limits<ClipperLib::cInt>::min(), maxY = maxX;
        for (const ClipperLib::IntPoint& q : p) {
            minX = std::min(minX, q.X);
            minY = std::min(minY, q.Y);
            maxX = std::max(maxX, q.X);
            maxY = std::max(maxY, q.Y);
        }
        const auto lattice = [&](ClipperLib::cInt x0, ClipperLib::cInt y0) {
            // When the shifted start lies less than T beyond maxX, the division truncates to 0 and
            // one column is still tried; the polygon test then rejects its points.
            const ClipperLib::cInt columns = (maxX - x0) / T;
            const auto rows =
                static_cast<ClipperLib::cInt>(std::trunc(static_cast<double>(maxY - y0) / rowStep));
            for (ClipperLib::cInt i = 0; i <= columns; ++i) {
                for (ClipperLib::cInt j = 0; j <= rows; ++j) {
                    // Each row is computed from j and not by adding up steps, so rounding does not
                    // build up over a tall region.
                    const ClipperLib::IntPoint q{
                        x0 + T * i, Trunc(static_cast<double>(T) * (static_cast<double>(j) * s) +
                                          static_cast<double>(y0))};
                    // Strictly inside is required (1, not -1 for the edge), which rules out points
                    // on the bounding row or column where the inset merely touches them.
                    if (ClipperLib::PointInPolygon(q, p) == 1 && InNoHole(q, holes))
                        AddCandidate(static_cast<double>(q.X), static_cast<double>(q.Y),
                                     candidates);
                }
            }
        };
        lattice(minX, minY);
        lattice(minX + T / 2, Trunc(static_cast<double>(T / 2) * s + static_cast<double>(minY)));
    }
}

void SupportPointsList::SampleContour(const ClipperLib::Path& path, double /*z*/,
                                      ClipperLib::Path& candidates) const {
    if (path.empty()) return;
    if (path.size() == 1) {
        candidates.push_back(path[0]);
        return;
    }
    // The first point is repeated at the end so that the closing edge is walked too, and the first
    // vertex is treated last, as p[n - 1].
    ClipperLib::Path p = path;
    p.push_back(path[0]);
    const std::size_t n = p.size();
    const double spacing = Threshold(1);
    double sum = 0;
    for (std::size_t b = 1; b < n; ++b) {
        const ClipperLib::IntPoint& c = p[b];
        // The modulus skips the repeated point. For a triangle n = 4, so at b = 3, the closing
        // copy, next is p[1] and prev is p[2].
        const ClipperLib::IntPoint& next = p[(b + 1) % (n - 1)];
        const ClipperLib::IntPoint& prev = p[(b - 1) % (n - 1)];
        const double ax = static_cast<double>(next.X - c.X), ay = static_cast<double>(next.Y - c.Y);
        const double bx = static_cast<double>(prev.X - c.X), by = static_cast<double>(prev.Y - c.Y);
        const float dot = static_cast<float>(ax) * static_cast<float>(bx) +
                          static_cast<float>(ay) * static_cast<float>(by);
        // The angle between the two edges at c is 180 degrees on a straight run and smaller at a
        // corner. An edge of no length makes it NaN, which fails the corner test below and so
        // counts as straight.
        const double angle =
            std::acos(static_cast<double>(dot) / (Length(ax, ay) * Length(bx, by))) *
            kDegreesPerRadian;
        const double ex = static_cast<double>(p[b].X - p[b - 1].X);
        const double ey = static_cast<double>(p[b].Y - p[b - 1].Y);
        const double L = Length(ex, ey);
        const double ux = L > 0 ? ex / L : 0, uy = L > 0 ? ey / L : 0;
        // Here sum is the path length from the last placed point up to c. Going back by sum -
        // spacing from c therefore lands one spacing after that point; what remains of sum is the
        // stretch still to be covered.
        const auto along = [&]() {
            const double back = static_cast<float>(sum - spacing);
            AddCandidate(static_cast<double>(c.X) - back * ux, static_cast<double>(c.Y) - back * uy,
                         candidates);
            sum -= spacing;
        };
        // A corner gets a point of its own and restarts the count. The factor 1.5 leaves at least
        // half a spacing before it, so the last point is not crowded against the corner: with
        // spacing 10000 and an edge of 24000 from the previous corner, one point is set at 10000
        // and 14000 stay free.
        if (angle < 150) {
            AddCandidate(static_cast<double>(c.X), static_cast<double>(c.Y), candidates);
            sum += L;
            while (spacing > 0 && sum >= 1.5 * spacing) along();
            sum = 0;
        } else {
            // On a straight run the rest carries over to the next edge: spacing 10000 and a sum of
            // 24000 give points 14000 and 4000 before c and leave 4000. Without the test for a
            // positive spacing the loop would not end.
            sum += L;
            while (spacing > 0 && sum >= spacing) along();
        }
    }
    // A smooth contour shorter than one spacing gives no point above, so its centre stands in. The
    // test is on the shared list: once another contour has given candidates, no centre is added.
    if (candidates.empty()) candidates.push_back(Centroid(p));
}

// Keeps candidates apart by merging: a point closer than half the contour spacing to its nearest
// neighbour replaces it by their midpoint. With spacing 10000, (0, 0) and (4000, 0) become (2000,
// 0). The midpoint is not compared with the other candidates.
void SupportPointsList::AddCandidate(double x, double y, ClipperLib::Path& candidates) const {
    const ClipperLib::IntPoint P{Trunc(x), Trunc(y)};
    if (candidates.empty()) {
        candidates.push_back(P);
        return;
    }
    std::size_t nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const double d = Length(static_cast<double>(candidates[i].X) - x,
                                static_cast<double>(candidates[i].Y) - y);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (best < static_cast<double>(Threshold(1) / 2)) {
        const ClipperLib::IntPoint q = candidates[nearest];
        // The merged point goes to the end of the list and not into the old place, which also
        // changes its turn in the acceptance test.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(nearest));
        candidates.push_back({(q.X + P.X) / 2, (q.Y + P.Y) / 2});
    } else {
        candidates.push_back(P);
    }
}

void SupportPointsList::AcceptCandidates(const ClipperLib::Path& outer,
                                         const ClipperLib::Path& candidates, double z,
                                         ClipperLib::Path& accepted, double r) {
    for (const ClipperLib::IntPoint& c : candidates) {
        // Only 0 means outside; a candidate on the outline itself is kept.
        if (ClipperLib::PointInPolygon(c, outer) == 0) continue;
        bool tooNear = false;
        for (const SupportPoint& f : foundPoints) {
            // Found points more than 0.3 mm below this layer do not block. At z = 5.0 a point at
            // 4.8 rules out candidates less than 1 mm (10000 units) away in the plane, while one
            // at 4.6 does not.
            if (z - f.position.z <= 0.3 &&
                Length(static_cast<double>(c.X) - f.position.x * kClipperUnitsPerMm,
                       static_cast<double>(c.Y) - f.position.y * kClipperUnitsPerMm) < 10000) {
                tooNear = true;
                break;
            }
        }
        if (tooNear) continue;
        accepted.push_back(c);
        // Entering the point right away makes it block the remaining candidates of this same
        // region as well.
        foundPoints.emplace_back(
            RHVector3(static_cast<double>(c.X) * 0.0001, static_cast<double>(c.Y) * 0.0001, z),
            RHVector3(0.0, 0.0, -1.0), r);
    }
}

// Supports a region that overlaps nothing in the layer below. Its points and their hexagons go
// into the current layer's sets, which the walk hands on as the previous layer's when the layer is
// done.
void SupportPointsList::SupportIsland(int j, double z, double r) {
    ClipperLib::Paths outers{curOuters[j]};
    const std::vector<ClipperLib::Paths> groups = AssignHoles(outers, curHoles);
    const ClipperLib::Path accepted = SampleRegions(outers, groups, z, r);
    for (const ClipperLib::IntPoint& p : accepted) {
        // The hexagon is made just for a point that the set took, so a point it refuses adds no
        // second one.
        if (layerPointSet.Insert(p))
            layerHexagons.push_back(CoverageHexagon(p, RHVector3(0.0, 0.0, -1.0), true));
    }
    // Happens when the layer is too low for sampling, the narrow rule gives nothing, or found
    // points block every candidate. The contour is copied because curOuters is replaced with the
    // next layer.
    if (accepted.empty())
        pointlessIslands.push_back(
            {outers[0], groups.empty() ? ClipperLib::Paths{} : groups[0], z});
}

void SupportPointsList::SupportPointlessIslands(double r) {
    islandPoints.clear();
    // Only an island's own points crowd it: the islands are sampled side by
    // side and their points listed in island order. A failure is raised
    // where the walk over the islands would have met it.
    const long count = static_cast<long>(pointlessIslands.size());
    // Each island writes to its own slot, so the threads need no lock and the order of the result
    // does not depend on their timing.
    std::vector<std::vector<SupportPoint>> placed(pointlessIslands.size());
    std::vector<std::exception_ptr> failures(pointlessIslands.size());
#pragma omp parallel for schedule(dynamic, 1) if (count > 1)
    // An exception may not leave the parallel loop, so it is stored per island. With a single
    // island the region is inactive, and its lattice inset is made without a task.
    for (long k = 0; k < count; ++k) {
        try {
            placed[static_cast<std::size_t>(k)] =
                IslandPoints(pointlessIslands[static_cast<std::size_t>(k)], r);
        } catch (...) {
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
    }
    for (std::size_t k = 0; k < pointlessIslands.size(); ++k) {
        if (failures[k]) std::rethrow_exception(failures[k]);
        const PointlessIsland& island = pointlessIslands[k];
        islandPoints.insert(islandPoints.end(), placed[k].begin(), placed[k].end());
        // Clipper areas are signed and holes turn the other way, so adding them subtracts their
        // size.
        double area = ClipperLib::Area(island.outer);
        for (const ClipperLib::Path& hole : island.holes) area += ClipperLib::Area(hole);
        const ClipperLib::IntPoint& at = island.outer.front();
        DebugLog(
            "JovSupport::SupportPointsList::SupportPointlessIslands===> island of %.4f mm2 at "
            "(%.3f, %.3f, %.2f): %d points",
            area / (kClipperUnitsPerMm * kClipperUnitsPerMm), static_cast<double>(at.X) * 0.0001,
            static_cast<double>(at.Y) * 0.0001, island.z, static_cast<int>(placed[k].size()));
    }
}

// Gives at least one point for an island whose outer contour is not empty. Unlike the walk's
// sampling it has no height limit and ignores foundPoints, and it changes no member, so islands
// can run side by side.
std::vector<SupportPoint> SupportPointsList::IslandPoints(const PointlessIsland& island,
                                                          double r) const {
    std::vector<SupportPoint> points;
    ClipperLib::Path candidates;
    SampleRegionWithHoles(island.outer, island.holes, island.z, candidates, r, true);
    const auto place = [&](const ClipperLib::IntPoint& c) {
        points.emplace_back(RHVector3(static_cast<double>(c.X) * 0.0001,
                                      static_cast<double>(c.Y) * 0.0001, island.z),
                            RHVector3(0.0, 0.0, -1.0), r);
    };
    // Only the island's own points are near: nothing else stands here.
    for (const ClipperLib::IntPoint& c : candidates) {
        if (ClipperLib::PointInPolygon(c, island.outer) == 0) continue;
        bool tooNear = false;
        // The same 1 mm distance as in AcceptCandidates, but needing no height test, since these
        // points share the island's z.
        for (std::size_t i = 0; i < points.size() && !tooNear; ++i)
            tooNear = Length(static_cast<double>(c.X) - points[i].position.x * kClipperUnitsPerMm,
                             static_cast<double>(c.Y) - points[i].position.y * kClipperUnitsPerMm) <
                      10000;
        if (!tooNear) place(c);
    }
    if (points.empty()) {
        // Every candidate fell just outside (edge points are truncated): the
        // centroid where it lies inside, else the first vertex.
        const ClipperLib::IntPoint centre = Centroid(island.outer);
        const bool inside =
            ClipperLib::PointInPolygon(centre, island.outer) == 1 && InNoHole(centre, island.holes);
        place(inside ? centre : island.outer.front());
    }
    return points;
}

// Covers an overhanging part as if it were a region of its own. A part that ends up without points
// is not filed as a pointless island, unlike in SupportIsland.
void SupportPointsList::SupportPart(const ClipperLib::Path& part, const ClipperLib::Paths& holes,
                                    int /*j*/, double z, double r) {
    ClipperLib::Paths outers{part};
    // The holes are passed as one group, and AssignHoles sorts out which belong to the part.
    const std::vector<ClipperLib::Paths> groups = AssignHoles(outers, {holes});
    for (const ClipperLib::IntPoint& p : SampleRegions(outers, groups, z, r)) {
        if (layerPointSet.Insert(p))
            layerHexagons.push_back(CoverageHexagon(p, RHVector3(0.0, 0.0, -1.0), true));
    }
}

}  // namespace JovSupport
