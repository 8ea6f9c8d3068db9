/*
 * Prepares per-facet and per-vertex data for a mesh reduction and marks the facets it should leave
 * alone. Facet normals come first: VertexNormalLoop and BentNeighbourhoodLoop read them, the
 * latter together with the sides from FacetAdjacencyLoop, and FeatureFreezeLoop reads the vertex
 * normals. Both freezing loops only set bits in the shared FacetBits, and VertexQuadricLoop stands
 * apart, needing just the mesh. Loops use several threads once their item count reaches
 * parallelThreshold().
 */
#include "ReductionLoops.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

#include "LargeBuffers.h"
#include "ParallelLoops.h"

namespace jovmesh {

bool FacetBits::Test(std::size_t i) const {
    // Loaded atomically because FeatureFreezeLoop tests bits while other threads set some in the
    // same word. Relaxed order is enough, as no other data is published through a bit. Bit 37 is
    // bit 5 of word 1.
    const std::uint32_t word =
        std::atomic_ref<const std::uint32_t>(words_[i / 32]).load(std::memory_order_relaxed);
    return (word >> (i % 32)) & 1u;
}

void FacetBits::Set(std::size_t i) {
    words_[i / 32] |= 1u << (i % 32);
}

void FacetBits::SetAtomic(std::size_t i) {
    std::atomic_ref<std::uint32_t>(words_[i / 32])
        .fetch_or(1u << (i % 32), std::memory_order_relaxed);
}

void FacetNormalLoop(const MeshModel& mesh, std::vector<Vec3d>& normals) {
    const auto count = static_cast<std::int64_t>(mesh.facets.size());
    // Sized before the parallel loop, so that threads write into fixed slots and nothing
    // reallocates under them.
    normals.assign(mesh.facets.size(), Vec3d{});
#pragma omp parallel for schedule(static) if (count >= parallelThreshold())
    for (std::int64_t i = 0; i < count; ++i) {
        const MeshFacet& f = mesh.facets[i];
        normals[i] =
            facetNormal(mesh.vertices[f.v[0]], mesh.vertices[f.v[1]], mesh.vertices[f.v[2]]);
    }
}

void FacetAdjacencyLoop(const MeshModel& mesh, std::vector<std::int64_t>& neighbours) {
    const auto count = static_cast<std::int64_t>(mesh.facets.size());
    neighbours.assign(3 * mesh.facets.size(), 0);
#pragma omp parallel for schedule(static) if (count >= parallelThreshold())
    for (std::int64_t i = 0; i < count; ++i) {
        const MeshFacet& f = mesh.facets[i];
        for (int k = 0; k < 3; ++k) {
            const std::int32_t b = f.v[(k + 1) % 3];
            for (const FacetCorner& inc : mesh.vertices[f.v[k]].incidence) {
                if (inc.facet == i || mesh.facets[inc.facet].deleted) continue;
                const MeshFacet& g = mesh.facets[inc.facet];
                // inc.corner is where the shared vertex sits in g, so the other two corners are
                // one and two steps on. Testing both finds the facet across the side whichever way
                // it is wound. If several share the side, the earliest in the incidence list wins
                // through the break.
                if (g.v[(inc.corner + 2) % 3] == b || g.v[(inc.corner + 1) % 3] == b) {
                    neighbours[3 * i + k] = inc.facet;
                    break;
                }
            }
        }
    }
}

void VertexNormalLoop(const MeshModel& mesh, const std::vector<Vec3d>& facetNormals,
                      std::vector<Vec3d>& vertexNormals) {
    const auto count = static_cast<std::int64_t>(mesh.vertices.size());
    vertexNormals.assign(mesh.vertices.size(), Vec3d{});
#pragma omp parallel for schedule(static) if (count >= parallelThreshold())
    for (std::int64_t v = 0; v < count; ++v) {
        Vec3d sum;
        // Facet normals are added without a weight for area or corner angle.
        for (const FacetCorner& inc : mesh.vertices[v].incidence)
            if (!mesh.facets[inc.facet].deleted) sum = Add(sum, facetNormals[inc.facet]);
        vertexNormals[v] = normalize(sum);
    }
}

void facetVertexNeighbourhood(const MeshModel& mesh, std::int32_t facet,
                              std::vector<std::int32_t>& ring) {
    ring.clear();
    const MeshFacet& a = mesh.facets[facet];
    for (int c = 0; c < 3; ++c) {
        const std::int32_t centre = a.v[c];
        ring.push_back(centre);
        for (const FacetCorner& inc : mesh.vertices[centre].incidence) {
            if (inc.facet == facet || mesh.facets[inc.facet].deleted) continue;
            // Taking only the next corner is enough on a closed, consistently wound fan, where
            // each ring vertex is the next corner of one facet. At an open border, a vertex that
            // appears only as the previous corner is left out.
            const std::int32_t next = mesh.facets[inc.facet].v[(inc.corner + 1) % 3];
            if (next != centre) ring.push_back(next);
        }
    }
    // Vertices reached from two corners appear twice, and unique drops only adjacent equals, so
    // the sort must come first.
    std::sort(ring.begin(), ring.end());
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
}

std::vector<std::int32_t> facetVertexNeighbourhood(const MeshModel& mesh, std::int32_t facet) {
    std::vector<std::int32_t> ring;
    facetVertexNeighbourhood(mesh, facet, ring);
    return ring;
}

bool hasPairBelow(const std::vector<Vec3d>& normals, double limit) {
    return hasPairBelow(normals.data(), normals.size(), limit);
}

bool hasPairBelow(const Vec3d* normals, std::size_t n, double limit) {
    if (n < 2) return false;
    // Every x = m + e with |e| <= r around the mean m gives
    // x . y >= |m|^2 - 2 |m| r - r^2; a bound clear of the limit settles it
    // without the pairs (the margin covers the rounding of both sides).
    Vec3d m;
    for (std::size_t i = 0; i < n; ++i) m = Add(m, normals[i]);
    m = {m.x / double(n), m.y / double(n), m.z / double(n)};
    double r2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3d& v = normals[i];
        const double dx = v.x - m.x, dy = v.y - m.y, dz = v.z - m.z;
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    const double mm = Dot(m, m);
    const double mLength = std::sqrt(mm), r = std::sqrt(r2);
    // Equal unit normals give r = 0 and a bound near 1, which clears a limit of 0.6 at once. For
    // (1,0,0) and (0,1,0) the bound is 0.5 - 1 - 0.5 = -1, so the pairs decide. NaN makes this
    // comparison false and also ends up there, where it never counts as below.
    if (mm - 2 * mLength * r - r2 > limit + 1e-9) return false;
    for (std::size_t e = 1; e < n; ++e)
        for (std::size_t f = 0; f < e; ++f)
            if (Dot(normals[e], normals[f]) < limit) return true;
    return false;
}

void FeatureFreezeLoop(const MeshModel& mesh, const std::vector<Vec3d>& vertexNormals,
                       FacetBits& frozen) {
    const auto count = static_cast<std::int64_t>(mesh.facets.size());
    // The float nearest 0.6 is slightly above the double 0.6; writing 0.6 here could change the
    // outcome for borderline facets.
    const double limit = double(0.6f);
    // No exception may leave a parallel region: a failed allocation is
    // noted and raised again once the loop is done.
    std::atomic<bool> failed{false};
#pragma omp parallel if (count >= parallelThreshold())
    {
        // Declared inside the region, so each thread has its own pair of buffers and reuses their
        // storage between facets.
        std::vector<std::int32_t> ring;
        std::vector<Vec3d> normals;
#pragma omp for schedule(dynamic, 4096)
        for (std::int64_t d = 0; d < count; ++d) {
            // An OpenMP loop cannot be left early, so after a failure the remaining iterations
            // just fall through. Skipping frozen facets loses nothing, since this loop only sets
            // bits.
            if (failed.load(std::memory_order_relaxed) || frozen.Test(d)) continue;
            try {
                facetVertexNeighbourhood(mesh, static_cast<std::int32_t>(d), ring);
                // Sized inside the try block because it may allocate; the later gathering only
                // writes to existing elements.
                normals.resize(ring.size());
            } catch (...) {
                failed = true;
                continue;
            }
            // The ring's normals are gathered first: the pairwise test then
            // stays in cache.
            for (std::size_t i = 0; i < ring.size(); ++i) normals[i] = vertexNormals[ring[i]];
            if (hasPairBelow(normals, limit)) frozen.SetAtomic(d);
        }
    }
    // By now some bits may already be set, so frozen is incomplete when this throws.
    if (failed) throw std::bad_alloc();
}

void BentNeighbourhoodLoop(const std::vector<Vec3d>& normals,
                           const std::vector<std::int64_t>& neighbours, FacetBits& frozen) {
    const auto count = static_cast<std::int64_t>(normals.size());
    std::atomic<bool> failed{false};
#pragma omp parallel if (count >= parallelThreshold())
    {
        // Every thread walks with its own visited flags, cleared after each
        // start through the list of facets it marked.
        std::vector<char> visited;
        std::vector<std::int64_t> marked, queue;
        try {
            visited.assign(std::size_t(count), 0);
        } catch (...) {
            // The thread must still go on to the omp for, which the whole team has to reach. Its
            // own flag then makes it skip every iteration, so the unallocated visited is never
            // indexed.
            failed = true;
        }
#pragma omp for schedule(dynamic, 4096)
        for (std::int64_t p = 0; p < count; ++p) {
            if (failed.load(std::memory_order_relaxed)) continue;
            try {
                marked.assign(1, p);
                queue.assign(1, p);
            } catch (...) {
                failed = true;
                continue;
            }
            // Marks the start itself, so that a walk coming back to p does not count it as a new
            // neighbour.
            visited[p] = 1;
            int counter = 0;
            std::size_t head = 0, listed = 0;
            bool bent = false;
            // Limits the facets expanded, not those queued; entries beyond the tenth are never
            // taken out.
            while (head < queue.size() && listed < 10) {
                const std::int64_t f = queue[head++];
                ++listed;
                for (int e = 0; e < 3; ++e) {
                    const std::int64_t q = neighbours[3 * f + e];
                    if (visited[q]) continue;
                    visited[q] = 1;
                    try {
                        marked.push_back(q);
                    } catch (...) {
                        failed = true;
                        // Leaves q flagged but possibly missing from marked. That does no harm:
                        // failed stops all later starts, and the function ends in a throw.
                        break;
                    }
                    ++counter;
                    // The cosine is taken against the start p, not the facet just left, so gentle
                    // bends add up. In a strip turning 40 degrees per facet, the first neighbour
                    // (0.77) is queued and the second, at 80 degrees (0.17), makes p bent.
                    const float dot = float(Dot(normals[p], normals[q]));
                    // The counter was raised just before, so the 15th neighbour still counts.
                    // Later ones can still be queued but no longer freeze p.
                    if (dot < 0.5f && counter <= 15) bent = true;
                    if (dot >= 0.5f) {
                        try {
                            queue.push_back(q);
                        } catch (...) {
                            failed = true;
                            break;
                        }
                    }
                }
            }
            for (std::int64_t m : marked) visited[m] = 0;
            if (bent) frozen.SetAtomic(std::size_t(p));
        }
    }
    if (failed) throw std::bad_alloc();
}

void VertexQuadricLoop(const MeshModel& mesh, std::vector<Quadric>& quadrics) {
    const auto count = static_cast<std::int64_t>(mesh.vertices.size());
    // Emptied first because the facet-wise path below adds into the entries; sums kept from an
    // earlier call would be counted again.
    quadrics.clear();
    resizeLarge(quadrics, mesh.vertices.size());
    // The faster path visits facets instead of incidence lists, which gives the same sums only if
    // the two agree. Otherwise each vertex is summed from its own list.
    if (!incidenceMatchesFacets(mesh)) {
#pragma omp parallel for schedule(static) if (count >= parallelThreshold())
        for (std::int64_t v = 0; v < count; ++v)
            quadrics[v] = buildVertexQuadric(mesh, static_cast<std::int32_t>(v));
        return;
    }
    // Each thread owns a range of vertices and adds to them the quadrics of
    // their facets in facet order, the order of the incidence lists, so every
    // sum is the same; a facet on two ranges is made by both owners.
    const std::size_t facetCount = mesh.facets.size();
#pragma omp parallel if (count >= parallelThreshold())
    {
        const std::size_t team = std::size_t(omp_get_num_threads());
        const std::size_t t = std::size_t(omp_get_thread_num());
        // Each range ends where the next begins, so a vertex has exactly one owner and the
        // additions need no atomics. Ten vertices on three threads give 0 to 2, 3 to 5 and 6 to 9.
        const auto lo = static_cast<std::int32_t>(std::size_t(count) * t / team);
        const auto hi = static_cast<std::int32_t>(std::size_t(count) * (t + 1) / team);
        const auto mine = [&](std::int32_t v) { return v >= lo && v < hi; };
        for (std::size_t f = 0; f < facetCount; ++f) {
            const MeshFacet& facet = mesh.facets[f];
            // Each thread scans the whole facet list, so facets without an owned corner are
            // dropped before the costly facetQuadric.
            if (facet.deleted || !(mine(facet.v[0]) || mine(facet.v[1]) || mine(facet.v[2])))
                continue;
            const Quadric q = facetQuadric(mesh, static_cast<std::int32_t>(f));
            for (int c = 0; c < 3; ++c)
                if (mine(facet.v[c])) addQuadric(quadrics[facet.v[c]], q);
        }
    }
}

}  // namespace jovmesh
