/*
 * Thins a triangle mesh by collapsing edges until a wanted share of its facets is marked deleted.
 * Reduce looks for a live facet with a material or a colour byte other than 255; if there is one,
 * orderedReduce works through each shell from a heap of edge costs, otherwise randomReduce sweeps
 * edges in facet order over the whole mesh. Both hand their edges to TryCollapse, which finishes
 * its checks before it changes anything. A merge joins two incidence lists, so from then on a list
 * may name deleted facets.
 */
#include "MeshReduction.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <queue>
#include <tuple>

#include "LargeBuffers.h"
#include "ParallelLoops.h"
#include "QuadricError.h"
#include "ReductionLoops.h"

namespace jovmesh {

namespace {

// Puts target in the place of the list's own vertex, facet by facet. For unit normals the dot
// product is the cosine of the turn, so 0.99 allows about 8 degrees.
template <typename OldNormal>
bool Tilts(const MeshModel& mesh, std::int32_t target, const std::vector<FacetCorner>& incidence,
           double tiltLimit, OldNormal oldNormal) {
    const MeshVertex& t = mesh.vertices[target];
    for (const FacetCorner& inc : incidence) {
        const MeshFacet& f = mesh.facets[inc.facet];
        if (f.deleted) continue;
        const int k = inc.corner;
        const std::int32_t before = f.v[(k + 2) % 3];
        const std::int32_t after = f.v[(k + 1) % 3];
        // A facet that already holds target loses its area in the collapse, so it has no new
        // normal to compare.
        if (before == target || after == target) continue;
        const Vec3d oldN = oldNormal(inc.facet, f);
        // (corner k + 2, t, corner k + 1) keeps the facet's orientation.
        const Vec3d newN = facetNormal(mesh.vertices[before], t, mesh.vertices[after]);
        if (Dot(oldN, newN) < tiltLimit) return true;
    }
    return false;
}

struct UvAt {
    bool valid;
    double u, v;
    bool operator==(const UvAt& o) const { return valid == o.valid && u == o.u && v == o.v; }
};

UvAt UvOfCorner(const MeshModel& mesh, const FacetCorner& inc) {
    const std::int32_t t = mesh.facets[inc.facet].uv[inc.corner];
    // A missing or out-of-range index gives the same value each time, so two corners without
    // coordinates compare equal and make no seam.
    if (t < 0 || std::size_t(t) >= mesh.uvs.size()) return {false, 0, 0};
    return {true, mesh.uvs[t].u, mesh.uvs[t].v};
}

/// A vertex on a texture seam: its facets differ in material or in the
/// texture coordinate at the vertex.
bool OnTextureSeam(const MeshModel& mesh, std::int32_t vertex) {
    const std::vector<FacetCorner>& list = mesh.vertices[vertex].incidence;
    if (list.empty()) return false;
    const MeshFacet& first = mesh.facets[list.front().facet];
    if (first.material < 0) return false;
    const UvAt reference = UvOfCorner(mesh, list.front());
    for (const FacetCorner& inc : list) {
        if (mesh.facets[inc.facet].material != first.material) return true;
        if (!(UvOfCorner(mesh, inc) == reference)) return true;
    }
    return false;
}

/// The collapse shared by both variants. Returns true when keep and remove
/// were merged; onMerged(remove's old incidence) runs before that list empties.
template <typename TiltTest, typename Merged>
bool TryCollapse(MeshModel& mesh, std::int32_t keep, std::int32_t remove, TiltTest tilts,
                 Merged onMerged) {
    if (keep == remove) return false;
    MeshVertex& k = mesh.vertices[keep];
    MeshVertex& r = mesh.vertices[remove];
    // A vertex merged away earlier has an empty list, so an outdated edge that names it stops
    // here. The size counts entries of deleted facets too.
    if (k.incidence.size() < 3 || r.incidence.size() < 3) return false;
    // Each fan is tested with its vertex moved all the way to the other end, although the merged
    // vertex lands at the midpoint.
    if (tilts(keep, r.incidence) || tilts(remove, k.incidence)) return false;
    if (isBoundaryVertex(mesh, keep) || isBoundaryVertex(mesh, remove)) return false;
    // Counts live facets that hold both vertices. An inner manifold edge has two; a pair no longer
    // joined has none and is refused. Stopping at three keeps the array in bounds.
    std::int32_t shared[3];
    int sharedCount = 0;
    for (const FacetCorner& inc : r.incidence) {
        const MeshFacet& f = mesh.facets[inc.facet];
        if (f.deleted) continue;
        const int hits = (f.v[(inc.corner + 1) % 3] == keep) + (f.v[(inc.corner + 2) % 3] == keep);
        if (hits != 1) continue;
        shared[sharedCount++] = inc.facet;
        if (sharedCount == 3) break;
    }
    if (sharedCount != 2) return false;
    if (OnTextureSeam(mesh, keep) || OnTextureSeam(mesh, remove)) return false;

    for (const FacetCorner& inc : r.incidence) {
        MeshFacet& f = mesh.facets[inc.facet];
        if (!f.deleted) f.v[inc.corner] = keep;
    }
    if (mesh.facets[k.incidence.front().facet].material >= 0) {
        // Both vertices passed the seam test, so the first entry speaks for its whole list. The
        // average is taken first because the loop overwrites its sources.
        const UvAt a = UvOfCorner(mesh, k.incidence.front());
        const UvAt b = UvOfCorner(mesh, r.incidence.front());
        const double u = (a.u + b.u) / 2, v = (a.v + b.v) / 2;
        // Deleted facets get the average too, because OnTextureSeam still compares their corners
        // on later attempts.
        for (const std::vector<FacetCorner>* list : {&k.incidence, &r.incidence})
            for (const FacetCorner& inc : *list) {
                const std::int32_t t = mesh.facets[inc.facet].uv[inc.corner];
                if (t >= 0 && std::size_t(t) < mesh.uvs.size()) {
                    mesh.uvs[t].u = u;
                    mesh.uvs[t].v = v;
                }
            }
    }
    k.incidence.insert(k.incidence.begin(), r.incidence.begin(), r.incidence.end());
    k.x = (k.x + r.x) / 2;
    k.y = (k.y + r.y) / 2;
    k.z = (k.z + r.z) / 2;
    mesh.facets[shared[0]].deleted = 1;
    mesh.facets[shared[1]].deleted = 1;
    // The callback runs after labels, position and deleted flags are updated, so the costs it
    // computes belong to the merged mesh.
    onMerged(r.incidence);
    r.incidence.clear();
    r.incidence.shrink_to_fit();
    return true;
}

// Adds an edge where it runs from lower to higher index. Two facets with matching orientation run
// it in opposite directions, so one of them adds it. Facet (4, 9, 2) gives (4, 9) and (2, 4).
void AddCandidates(const MeshFacet& f, std::vector<std::pair<std::int32_t, std::int32_t>>& edges) {
    if (f.v[0] < f.v[1]) edges.push_back({f.v[0], f.v[1]});
    if (f.v[1] < f.v[2]) edges.push_back({f.v[1], f.v[2]});
    if (f.v[2] < f.v[0]) edges.push_back({f.v[2], f.v[0]});
}

}  // namespace

// Example: 10 facets, ratio 0.25 and floor 0.05 give 7.5, so 7. A ratio above 1 makes the product
// negative, which is caught before the unsigned cast.
std::uint64_t removalTarget(std::size_t count, double ratio, double minRatio) {
    const double keep = std::max(ratio, minRatio);
    const double target = double(count) * (1.0 - keep);
    return target > 0 ? static_cast<std::uint64_t>(target) : 0;
}

bool tiltsFacets(const MeshModel& mesh, std::int32_t target,
                 const std::vector<FacetCorner>& incidence, double tiltLimit) {
    return Tilts(mesh, target, incidence, tiltLimit, [&](std::int32_t, const MeshFacet& f) {
        return facetNormal(mesh.vertices[f.v[0]], mesh.vertices[f.v[1]], mesh.vertices[f.v[2]]);
    });
}

// randomReduce does not update normals as vertices move, so the limit measures a facet's turn from
// the start of the reduction, not from the last collapse.
bool tiltsStoredNormals(const MeshModel& mesh, const std::vector<Vec3d>& normals,
                        std::int32_t target, const std::vector<FacetCorner>& incidence,
                        double tiltLimit) {
    return Tilts(mesh, target, incidence, tiltLimit,
                 [&](std::int32_t facet, const MeshFacet&) { return normals[facet]; });
}

bool isBoundaryVertex(const MeshModel& mesh, std::int32_t vertex) {
    // XORs the two other vertices of each live facet. In a closed fan the neighbours cancel in
    // pairs: (5,6), (6,7), (7,5) leave acc unchanged. The open fan (5,6), (6,7) leaves 5 ^ 7 = 2
    // mixed in. Without live facets the result is false.
    std::uint32_t acc = 0xFFFFFFFFu;
    for (const FacetCorner& inc : mesh.vertices[vertex].incidence) {
        const MeshFacet& f = mesh.facets[inc.facet];
        if (f.deleted) continue;
        acc ^= std::uint32_t(f.v[(inc.corner + 2) % 3]) ^ std::uint32_t(f.v[(inc.corner + 1) % 3]);
    }
    return acc != 0xFFFFFFFFu;
}

void orderedReduce(MeshModel& mesh, double ratio, double minRatio, double tiltLimit) {
    if (ratio >= 1) return;
    std::vector<Quadric> quadrics;
    VertexQuadricLoop(mesh, quadrics);
    mesh.splitShells();
    const auto tilts = [&](std::int32_t target, const std::vector<FacetCorner>& list) {
        return tiltsFacets(mesh, target, list, tiltLimit);
    };
    using Candidate = std::tuple<double, std::int32_t, std::int32_t>;
    for (const Shell& shell : mesh.shells) {
        const std::uint64_t target = removalTarget(shell.size(), ratio, minRatio);
        std::uint64_t removed = 0;
        // A min-heap stands in for the ordered candidate set: equal triples
        // come out one after another, and a repeat finds its edge either
        // already merged or refused as before, so the outcome is the same.
        // The pops depend only on the set of candidates, so their costs are
        // made on all threads, each facet's edges at its own offset.
        std::vector<std::uint32_t> offset(shell.size() + 1, 0);
        for (std::size_t i = 0; i < shell.size(); ++i) {
            const MeshFacet& f = mesh.facets[shell[i]];
            // Must count by the same comparisons as the filling loop below, or the facets' ranges
            // would overlap or leave gaps.
            const std::uint32_t n =
                f.deleted ? 0 : (f.v[0] < f.v[1]) + (f.v[1] < f.v[2]) + (f.v[2] < f.v[0]);
            offset[i + 1] = offset[i] + n;
        }
        std::vector<Candidate> heap;
        resizeLarge(heap, offset.back());
        const auto facets = static_cast<std::int64_t>(shell.size());
#pragma omp parallel for schedule(static) if (facets >= parallelThreshold())
        for (std::int64_t i = 0; i < facets; ++i) {
            const MeshFacet& f = mesh.facets[shell[i]];
            if (f.deleted) continue;
            std::size_t at = offset[i];
            for (int k = 0; k < 3; ++k) {
                const std::int32_t a = f.v[k], b = f.v[(k + 1) % 3];
                // The tuple sorts by cost, then by the two indices, so ties have a fixed order.
                // The lower index is the vertex that stays.
                if (a < b) heap[at++] = {edgeCost(mesh, quadrics, a, b), a, b};
            }
        }
        if (target == 0) continue;
        std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> candidates(
            std::greater<Candidate>(), std::move(heap));
        while (!candidates.empty()) {
            // Entries are not updated when a merge changes their edge: one may come out at its
            // earlier cost, and TryCollapse tests it against the present mesh.
            const Candidate top = candidates.top();
            candidates.pop();
            // Named copies: clang 14 does not let the lambda capture bindings.
            const std::int32_t keep = std::get<1>(top), remove = std::get<2>(top);
            const bool merged =
                TryCollapse(mesh, keep, remove, tilts, [&](const std::vector<FacetCorner>& list) {
                    for (const FacetCorner& inc : list) {
                        const MeshFacet& f = mesh.facets[inc.facet];
                        if (f.deleted) continue;
                        // If remove's neighbours were keep, a, b, c in facet order, the live
                        // facets left lie on (a, b) and (b, c), so b and c are offered; a was
                        // already joined to keep.
                        const std::int32_t w = f.v[(inc.corner + 1) % 3];
                        const std::int32_t lo = std::min(w, keep), hi = std::max(w, keep);
                        candidates.push({edgeCost(mesh, quadrics, lo, hi), lo, hi});
                    }
                });
            // A collapse deletes two facets, so an odd target is passed by one: 7 stops at 8.
            if (merged) removed += 2;
            if (removed >= target) break;
        }
    }
}

void randomReduce(MeshModel& mesh, double ratio, double minRatio, double tiltLimit) {
    if (ratio >= 1) return;
    const std::size_t facetCount = mesh.facets.size();
    std::vector<Vec3d> normals;
    FacetNormalLoop(mesh, normals);
    std::vector<std::int64_t> neighbours;
    FacetAdjacencyLoop(mesh, neighbours);
    const auto started = std::chrono::steady_clock::now();

    // Facets in sharply bent neighbourhoods (breadth-first over up to 10
    // facets) are frozen.
    FacetBits frozen(facetCount);
    BentNeighbourhoodLoop(normals, neighbours, frozen);
    std::vector<Vec3d> vertexNormals;
    VertexNormalLoop(mesh, normals, vertexNormals);
    FeatureFreezeLoop(mesh, vertexNormals, frozen);
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - started)
                               .count();
    std::cout << double(elapsedMs) / 1000.0 << "\n";

    const std::uint64_t target = removalTarget(facetCount, ratio, minRatio);
    // 1001 lets the first pass start. A further pass needs at least 1001 removals in the one
    // before; as they come in twos, 1000 stops and 1002 goes on. With target 0, 1001 is printed.
    std::uint64_t removedTotal = 0, lastPass = 1001;
    int passes = 0;
    const auto tilts = [&](std::int32_t t, const std::vector<FacetCorner>& list) {
        return tiltsStoredNormals(mesh, normals, t, list, tiltLimit);
    };
    std::vector<std::pair<std::int32_t, std::int32_t>> edges;
    if (target > 0) {
        while (passes < 10 && removedTotal < target) {
            if (lastPass < 1001) break;
            edges.clear();
            for (std::size_t fi = 0; fi < facetCount; ++fi)
                if (!mesh.facets[fi].deleted && !frozen.Test(fi))
                    AddCandidates(mesh.facets[fi], edges);
            lastPass = 0;
            // The list stays fixed during a pass: edges to vertices already merged away are
            // refused by TryCollapse, and edges formed by merges wait for the next pass.
            for (const auto& [keep, remove] : edges) {
                if (removedTotal >= target) break;
                if (TryCollapse(mesh, keep, remove, tilts,
                                [](const std::vector<FacetCorner>&) {})) {
                    removedTotal += 2;
                    lastPass += 2;
                }
            }
            ++passes;
        }
    }
    std::cout << "[meshReduceFromData] random reduce step = " << passes << "\n";
    std::cout << "[meshReduceFromData] random reducedfn = " << lastPass << "\n";
}

void MeshModel::Reduce(double ratio) {
    std::cout << "[meshReduceFromData] is_colored\n";
    bool coloured = false;
    for (const MeshFacet& f : facets) {
        if (f.deleted) continue;
        if (f.material >= 0 ||
            std::any_of(f.rgb, f.rgb + 9, [](std::uint8_t c) { return c != 255; })) {
            coloured = true;
            break;
        }
    }
    if (coloured) {
        std::cout << "[meshReduceFromData] ordered reduce\n";
        orderedReduce(*this, ratio, 0.05, 0.985);
    } else {
        std::cout << "[meshReduceFromData] random reduce\n";
        randomReduce(*this, ratio, kRandomMinRatio, kRandomTiltLimit);
    }
    std::cout << "[meshReduceFromData] done reduce\n";
}

}  // namespace jovmesh
