#pragma once
// The parallel loops of the reductions. Each iteration writes only the entries
// of its own index (the frozen bits with an atomic OR), so the results do not
// depend on the number of threads.
#include <cstdint>
#include <vector>

#include "MeshGeometry.h"
#include "MeshModel.h"
#include "QuadricError.h"

namespace jovmesh {

/// One bit per facet, 32 to a word.
class FacetBits {
  public:
    explicit FacetBits(std::size_t count) : words_((count + 31) / 32, 0) {}
    bool Test(std::size_t i) const;
    void Set(std::size_t i);        ///< single-threaded
    void SetAtomic(std::size_t i);  ///< safe while other threads set bits of the same word
    void Clear(std::size_t i) { words_[i / 32] &= ~(1u << (i % 32)); }

  private:
    std::vector<std::uint32_t> words_;
};

/// Unit normal of every facet (deleted ones included).
void FacetNormalLoop(const MeshModel& mesh, std::vector<Vec3d>& normals);
/// Per facet and side k (corner k to k + 1): the first live facet across it,
/// 0 when there is none.
void FacetAdjacencyLoop(const MeshModel& mesh, std::vector<std::int64_t>& neighbours);
/// Snapped normalized sum of the normals of each vertex's live facets.
void VertexNormalLoop(const MeshModel& mesh, const std::vector<Vec3d>& facetNormals,
                      std::vector<Vec3d>& vertexNormals);
/// Freezes every facet p from which a breadth-first walk over facet sides
/// (at most 10 facets expanded, only into neighbours at a normal cosine of
/// 0.5 or more) meets, among its first 15 new neighbours, one at a cosine
/// below 0.5.
void BentNeighbourhoodLoop(const std::vector<Vec3d>& normals,
                           const std::vector<std::int64_t>& neighbours, FacetBits& frozen);
/// True when two of the vectors have a dot product below limit.
bool hasPairBelow(const std::vector<Vec3d>& normals, double limit);
/// The same for the n vectors at normals.
bool hasPairBelow(const Vec3d* normals, std::size_t n, double limit);
/// Freezes facets whose vertex ring holds two normals at a cosine below 0.6.
void FeatureFreezeLoop(const MeshModel& mesh, const std::vector<Vec3d>& vertexNormals,
                       FacetBits& frozen);
void VertexQuadricLoop(const MeshModel& mesh, std::vector<Quadric>& quadrics);

/// The facet's three vertices and the next-corner vertices of the other live
/// facets around them, ascending.
std::vector<std::int32_t> facetVertexNeighbourhood(const MeshModel& mesh, std::int32_t facet);
/// The same into ring (its storage is reused).
void facetVertexNeighbourhood(const MeshModel& mesh, std::int32_t facet,
                              std::vector<std::int32_t>& ring);

}  // namespace jovmesh
