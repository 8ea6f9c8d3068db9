#include "ReductionLoops.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace jovmesh {

bool FacetBits::Test(std::size_t i) const {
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
    normals.assign(mesh.facets.size(), Vec3d{});
#pragma omp parallel for schedule(static)
    for (std::int64_t i = 0; i < count; ++i) {
        const MeshFacet& f = mesh.facets[i];
        normals[i] =
            facetNormal(mesh.vertices[f.v[0]], mesh.vertices[f.v[1]], mesh.vertices[f.v[2]]);
    }
}

void FacetAdjacencyLoop(const MeshModel& mesh, std::vector<std::int64_t>& neighbours) {
    const auto count = static_cast<std::int64_t>(mesh.facets.size());
    neighbours.assign(3 * mesh.facets.size(), 0);
#pragma omp parallel for schedule(static)
    for (std::int64_t i = 0; i < count; ++i) {
        const MeshFacet& f = mesh.facets[i];
        for (int k = 0; k < 3; ++k) {
            const std::int32_t b = f.v[(k + 1) % 3];
            for (const FacetCorner& inc : mesh.vertices[f.v[k]].incidence) {
                if (inc.facet == i || mesh.facets[inc.facet].deleted) continue;
                const MeshFacet& g = mesh.facets[inc.facet];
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
#pragma omp parallel for schedule(static)
    for (std::int64_t v = 0; v < count; ++v) {
        Vec3d sum;
        for (const FacetCorner& inc : mesh.vertices[v].incidence)
            if (!mesh.facets[inc.facet].deleted) sum = Add(sum, facetNormals[inc.facet]);
        vertexNormals[v] = normalize(sum);
    }
}

std::vector<std::int32_t> facetVertexNeighbourhood(const MeshModel& mesh, std::int32_t facet) {
    std::vector<std::int32_t> ring;
    const MeshFacet& a = mesh.facets[facet];
    for (int c = 0; c < 3; ++c) {
        const std::int32_t centre = a.v[c];
        ring.push_back(centre);
        for (const FacetCorner& inc : mesh.vertices[centre].incidence) {
            if (inc.facet == facet || mesh.facets[inc.facet].deleted) continue;
            const std::int32_t next = mesh.facets[inc.facet].v[(inc.corner + 1) % 3];
            if (next != centre) ring.push_back(next);
        }
    }
    std::sort(ring.begin(), ring.end());
    ring.erase(std::unique(ring.begin(), ring.end()), ring.end());
    return ring;
}

void FeatureFreezeLoop(const MeshModel& mesh, const std::vector<Vec3d>& vertexNormals,
                       FacetBits& frozen) {
    const auto count = static_cast<std::int64_t>(mesh.facets.size());
    const double limit = double(0.6f);
    // No exception may leave a parallel region: a failed allocation is
    // noted and raised again once the loop is done.
    std::atomic<bool> failed{false};
#pragma omp parallel
    {
        std::vector<std::int32_t> ring;
        std::vector<Vec3d> normals;
#pragma omp for schedule(static)
        for (std::int64_t d = 0; d < count; ++d) {
            if (failed.load(std::memory_order_relaxed) || frozen.Test(d)) continue;
            try {
                ring = facetVertexNeighbourhood(mesh, static_cast<std::int32_t>(d));
                normals.resize(ring.size());
            } catch (...) {
                failed = true;
                continue;
            }
            // The ring's normals are gathered first: the pairwise test then
            // stays in cache.
            for (std::size_t i = 0; i < ring.size(); ++i) normals[i] = vertexNormals[ring[i]];
            bool sharp = false;
            for (std::size_t e = 1; e < normals.size() && !sharp; ++e)
                for (std::size_t f = 0; f < e; ++f)
                    if (Dot(normals[e], normals[f]) < limit) {
                        sharp = true;
                        break;
                    }
            if (sharp) frozen.SetAtomic(d);
        }
    }
    if (failed) throw std::bad_alloc();
}

void VertexQuadricLoop(const MeshModel& mesh, std::vector<Quadric>& quadrics) {
    const auto count = static_cast<std::int64_t>(mesh.vertices.size());
    quadrics.assign(mesh.vertices.size(), Quadric{});
#pragma omp parallel for schedule(static)
    for (std::int64_t v = 0; v < count; ++v)
        quadrics[v] = buildVertexQuadric(mesh, static_cast<std::int32_t>(v));
}

}  // namespace jovmesh
