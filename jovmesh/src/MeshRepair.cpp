// Mesh check and the repair passes: duplicate removal and orientation.
// All neighbour searches go through the incidence list of one vertex.
#include <algorithm>

#include "MeshGeometry.h"
#include "MeshModel.h"
#include "ParallelLoops.h"

namespace jovmesh {

namespace {

// Compares indices, not positions: two separate vertices at one point still make a proper facet
// here.
bool IsDegenerate(const MeshFacet& f) {
    return f.v[0] == f.v[1] || f.v[1] == f.v[2] || f.v[0] == f.v[2];
}

Vec3d NormalOf(const MeshModel& mesh, const MeshFacet& f) {
    return facetNormal(mesh.vertices[f.v[0]], mesh.vertices[f.v[1]], mesh.vertices[f.v[2]]);
}

}  // namespace

// Returns true when it finds a defect. Mode 0 adds the orientation and top tests; mode 2 tolerates
// odd facet totals and an even, non-zero number of neighbours. The deleted flag is not read, so
// marked facets count as present.
bool MeshModel::checkMesh(int mode) const {
    const bool strict = mode == 0;
    const bool covered = mode == 2;
    // In a closed mesh with two facets per edge, 3F = 2E, so F is even; an odd total already shows
    // a defect.
    if (facets.size() % 2 == 1 && !covered) return true;

    std::vector<char> visited(facets.size(), 0);
    std::vector<std::int32_t> stack;
    std::vector<std::int32_t> component;
    for (std::size_t start = 0; start < facets.size(); ++start) {
        if (visited[start]) continue;
        visited[start] = 1;
        stack.push_back(static_cast<std::int32_t>(start));
        component.clear();
        while (!stack.empty()) {
            const std::int32_t fi = stack.back();
            stack.pop_back();
            component.push_back(fi);
            const MeshFacet& f = facets[fi];
            int count[3] = {0, 0, 0};
            bool same[3] = {false, false, false};
            bool degenerateNeighbour = false;
            for (int k = 0; k < 3; ++k) {
                const std::int32_t w = f.v[(k + 1) % 3];
                for (const FacetCorner& inc : vertices[f.v[k]].incidence) {
                    if (inc.facet == fi) continue;
                    const MeshFacet& n = facets[inc.facet];
                    // For this facet's edge from v[k] to w, a neighbour whose previous corner is w
                    // runs the edge the other way, as consistent orientation wants; one whose next
                    // corner is w runs it the same way.
                    const bool opposite = n.v[(inc.corner + 2) % 3] == w;
                    const bool sameWay = n.v[(inc.corner + 1) % 3] == w;
                    if (!opposite && !sameWay) continue;
                    ++count[k];
                    if (sameWay) same[k] = true;
                    if (IsDegenerate(n)) degenerateNeighbour = true;
                    if (!visited[inc.facet]) {
                        visited[inc.facet] = 1;
                        stack.push_back(inc.facet);
                    }
                }
            }
            // Degenerate facets and their neighbours skip the edge tests, since a repeated vertex
            // upsets the neighbour counts; they still belong to the component and its size.
            if (IsDegenerate(f) || degenerateNeighbour) continue;
            for (int k = 0; k < 3; ++k) {
                if (strict && count[k] == 1 && same[k]) return true;
                // An odd count passes: one neighbour is the manifold case, and three make four
                // facets on the edge. Zero means an open edge and fails in every mode; two fails
                // unless covered.
                if (count[k] % 2 == 0 && (count[k] == 0 || !covered)) return true;
            }
        }
        // Components of 5 and 7 facets total 12 and pass the test at the top, but each is odd and
        // fails here.
        if (component.size() % 2 == 1 && !covered) return true;

        // Top test: the facets around the highest vertex must face up.
        float top = -1000000.0f;
        std::int32_t topVertex = -1;
        for (std::int32_t fi : component)
            for (int c = 0; c < 3; ++c) {
                const MeshVertex& v = vertices[facets[fi].v[c]];
                if (v.z > top) {
                    top = v.z;
                    topVertex = facets[fi].v[c];
                }
            }
        if (strict && topVertex >= 0) {
            Vec3d sum;
            for (const FacetCorner& inc : vertices[topVertex].incidence)
                sum = Add(sum, NormalOf(*this, facets[inc.facet]));
            if (sum.z < -0.0001) return true;
        }
    }
    return false;
}

void MeshModel::removeDuplicateFacets() {
    const auto count = static_cast<std::int64_t>(facets.size());
    bool degenerate = false;
#pragma omp parallel for schedule(static) \
    reduction(||                          \
              : degenerate) if (count >= parallelThreshold())
    for (std::int64_t fi = 0; fi < count; ++fi) degenerate = degenerate || IsDegenerate(facets[fi]);
    // The parallel form looks around a facet's first vertex alone and relies on ascending lists,
    // so it needs proper facets and matching lists; otherwise the serial form decides.
    if (degenerate || !incidenceMatchesFacets(*this)) {
        removeDuplicateFacetsInTurn();
        return;
    }
    // In turn, each live facet deletes the later live facets on its three
    // vertices: of every set of live facets on the same vertices only the
    // first stays. Each facet asks that of itself against the facets around
    // its first vertex, all against the flags as they were.
    std::vector<std::uint8_t> duplicate(facets.size(), 0);
#pragma omp parallel for schedule(dynamic, 4096) if (count >= parallelThreshold())
    for (std::int64_t fi = 0; fi < count; ++fi) {
        const MeshFacet& f = facets[fi];
        if (f.deleted) continue;
        const std::int32_t p = f.v[2], q = f.v[1];
        for (const FacetCorner& inc : vertices[f.v[0]].incidence) {
            if (inc.facet >= fi) break;  // ascending lists
            const MeshFacet& n = facets[inc.facet];
            if (n.deleted) continue;
            const std::int32_t a = n.v[(inc.corner + 1) % 3];
            const std::int32_t b = n.v[(inc.corner + 2) % 3];
            // Accepts both orientations. Take facet 2 = (3, 7, 9) and facet 5 = (9, 7, 3): around
            // vertex 9, p = 3 and q = 7, facet 2 gives a = 3 and b = 7, so 5 is marked.
            if ((a == p && b == q) || (a == q && b == p)) {
                // Kept apart from the deleted flags, which other threads are reading. The match
                // may itself be a duplicate: of 2, 5 and 8 alike, both 5 and 8 are marked.
                duplicate[fi] = 1;
                break;
            }
        }
    }
#pragma omp parallel for schedule(static) if (count >= parallelThreshold())
    for (std::int64_t fi = 0; fi < count; ++fi)
        if (duplicate[fi]) facets[fi].deleted = 1;
}

// Deletion takes effect at once and a deleted facet is skipped as fi, so it cannot delete others
// in its turn.
void MeshModel::removeDuplicateFacetsInTurn() {
    for (std::size_t fi = 0; fi < facets.size(); ++fi) {
        if (facets[fi].deleted) continue;
        const MeshFacet& f = facets[fi];
        for (int k = 0; k < 3; ++k) {
            const std::int32_t p = f.v[(k + 2) % 3];
            const std::int32_t q = f.v[(k + 1) % 3];
            for (const FacetCorner& inc : vertices[f.v[k]].incidence) {
                if (std::size_t(inc.facet) == fi) continue;
                MeshFacet& n = facets[inc.facet];
                if (n.deleted) continue;
                const std::int32_t a = n.v[(inc.corner + 1) % 3];
                const std::int32_t b = n.v[(inc.corner + 2) % 3];
                if ((a == p && b == q) || (a == q && b == p)) n.deleted = 1;
            }
        }
    }
}

// Judges by the first common vertex found: the pair is inconsistent if both have the same next or
// the same previous vertex there. For (1, 2, 3), the neighbour (1, 2, 4) is inconsistent and (2,
// 1, 4) is not. Without a common vertex the result is false.
bool MeshModel::isInconsistentPair(std::int32_t ai, std::int32_t bi) const {
    const MeshFacet& a = facets[ai];
    const MeshFacet& b = facets[bi];
    for (int n = 0; n < 3; ++n)
        for (int m = 0; m < 3; ++m)
            if (a.v[n] == b.v[m])
                return a.v[(n + 1) % 3] == b.v[(m + 1) % 3] || a.v[(n + 2) % 3] == b.v[(m + 2) % 3];
    return false;
}

bool MeshModel::hasNonManifoldEdge(std::int32_t ai) const {
    const MeshFacet& a = facets[ai];
    for (int g = 0; g < 3; ++g) {
        const std::int32_t next = a.v[(g + 1) % 3];
        const std::int32_t prev = a.v[(g + 2) % 3];
        int forward = 0, backward = 0;
        for (const FacetCorner& inc : vertices[a.v[g]].incidence) {
            if (inc.facet == ai) continue;
            const MeshFacet& o = facets[inc.facet];
            if (o.deleted) continue;
            const std::int32_t after = o.v[(inc.corner + 1) % 3];
            const std::int32_t before = o.v[(inc.corner + 2) % 3];
            // Either direction counts, so the test does not depend on orientation. Among proper
            // facets, more than one other on an edge means at least three share it.
            forward += (after == next) + (before == next);
            backward += (before == prev) + (after == prev);
        }
        if (forward > 1 || backward > 1) return true;
    }
    return false;
}

// Swapping two corners reverses the winding; colour bytes and texture indices move along, so each
// vertex keeps its own. (1, 2, 3) becomes (2, 1, 3).
void MeshModel::flipFacet(std::int32_t fi) {
    MeshFacet& f = facets[fi];
    std::swap(f.v[0], f.v[1]);
    for (int c = 0; c < 3; ++c) std::swap(f.rgb[c], f.rgb[3 + c]);
    if (f.material >= 0) std::swap(f.uv[0], f.uv[1]);
}

// Works on each shell in rounds: find the highest unvisited vertex, make its fan face up, then
// spread that orientation by flood. A completed round visits at least its seed, so the rounds end.
void MeshModel::orientShells() {
    std::vector<char> visited(facets.size(), 0);
    std::vector<std::int32_t> stack;
    const auto normalizedSum = [&](const std::vector<std::int32_t>& list) {
        Vec3d sum;
        for (std::int32_t fi : list) sum = Add(sum, NormalOf(*this, facets[fi]));
        return normalize(sum);
    };
    for (const Shell& shell : shells) {
        const auto inShell = [&](std::int32_t fi) {
            // Needs the shell's facet indices in ascending order.
            return std::binary_search(shell.begin(), shell.end(), fi);
        };
        for (;;) {
            // 1. The highest vertex among the facets not yet oriented.
            float top = -1000000.0f;
            std::int32_t topVertex = -1;
            for (std::int32_t fi : shell) {
                if (visited[fi]) continue;
                for (int c = 0; c < 3; ++c) {
                    const MeshVertex& v = vertices[facets[fi].v[c]];
                    if (v.z > top) {
                        top = v.z;
                        topVertex = facets[fi].v[c];
                    }
                }
            }
            if (topVertex < 0) break;
            // 2. The unoriented live facets of the shell around it.
            std::vector<std::int32_t> around;
            for (const FacetCorner& inc : vertices[topVertex].incidence)
                if (!visited[inc.facet] && !facets[inc.facet].deleted && inShell(inc.facet))
                    around.push_back(inc.facet);
            // Nothing would be marked visited, so another round would pick this same vertex again
            // without end; work on the shell stops instead.
            if (around.empty()) break;
            // 3. Make the fan at the top face up.
            if (normalizedSum(around).z < -0.0001) {
                // Neighbours in list order are first made to agree, since normals of mixed
                // orientation cancel in the sum; then its sign tells whether to turn the whole
                // fan.
                for (std::size_t i = 1; i < around.size(); ++i)
                    if (isInconsistentPair(around[i - 1], around[i]) &&
                        !hasNonManifoldEdge(around[i]))
                        flipFacet(around[i]);
                if (normalizedSum(around).z < -0.0001)
                    for (std::int32_t fi : around)
                        if (!hasNonManifoldEdge(fi)) flipFacet(fi);
            }
            // 4. Seed: the highest facet of the fan that faces up.
            float seedZ = -1000000.0f;
            std::int32_t seed = -1;
            for (std::int32_t fi : around) {
                const MeshFacet& f = facets[fi];
                // A facet still facing down after step 3 cannot be the seed, as the flood would
                // spread its orientation.
                if (NormalOf(*this, f).z < -0.0001) continue;
                const float z =
                    (vertices[f.v[0]].z + vertices[f.v[1]].z + vertices[f.v[2]].z) / 3.0f;
                if (z > seedZ) {
                    seedZ = z;
                    seed = fi;
                }
            }
            if (seed < 0) break;
            // 5. Flood over manifold edges, turning inconsistent neighbours over.
            visited[seed] = 1;
            stack.push_back(seed);
            while (!stack.empty()) {
                const std::int32_t ai = stack.back();
                stack.pop_back();
                for (int k = 0; k < 3; ++k) {
                    const std::int32_t w = facets[ai].v[(k + 1) % 3];
                    // The flood crosses an edge if exactly one other live facet is found on it;
                    // entries that name the same facet again do not count as several.
                    std::int32_t only = -1;
                    bool several = false;
                    for (const FacetCorner& inc : vertices[facets[ai].v[k]].incidence) {
                        if (inc.facet == ai || facets[inc.facet].deleted) continue;
                        const MeshFacet& n = facets[inc.facet];
                        if (n.v[(inc.corner + 2) % 3] != w && n.v[(inc.corner + 1) % 3] != w)
                            continue;
                        if (only < 0) {
                            only = inc.facet;
                        } else if (inc.facet != only) {
                            several = true;
                            break;
                        }
                    }
                    if (only < 0 || several || visited[only]) continue;
                    visited[only] = 1;
                    stack.push_back(only);
                    // Turned before it is popped, so its own neighbours are compared with its
                    // final orientation.
                    if (isInconsistentPair(ai, only) && !hasNonManifoldEdge(only)) flipFacet(only);
                }
            }
            // 6. Pieces cut off by non-manifold edges are oriented on their own.
            bool remaining = false;
            for (std::int32_t fi : shell)
                if (!visited[fi]) {
                    remaining = true;
                    break;
                }
            if (!remaining) break;
        }
    }
}

}  // namespace jovmesh
