#pragma once
// The indexed mesh that every call of the library works on: facets, shared
// vertices that know their incident facets, and per-corner texture coordinates.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace jovmesh {

/// One use of a vertex: facet index and corner 0..2.
struct FacetCorner {
    std::int32_t facet;
    std::int32_t corner;
};

/// One triangle. The corner order is its orientation.
struct MeshFacet {
    std::uint8_t rgb[9] = {255, 255, 255, 255, 255, 255, 255, 255, 255};
    std::uint8_t deleted = 0;  ///< 1 once a pass deleted it; stays until rebuild
    std::int16_t material = -1;
    std::int32_t v[3] = {-1, -1, -1};
    std::int32_t uv[3] = {-1, -1, -1};
};

/// A default facet on the vertices a, b and c.
MeshFacet makeFacet(std::int32_t a, std::int32_t b, std::int32_t c);

struct MeshVertex {
    float x = 0, y = 0, z = 0;
    std::int32_t index = -1;
    std::vector<FacetCorner> incidence;  ///< in the order the facets were added
};

/// One texture coordinate; never shared between corners.
struct UvCoord {
    double u = 0, v = 0;
    std::int32_t index = -1;
};

/// The positions that buildFromSoup (scaledGrid false) or buildFromByteSoup
/// (true) followed by an export of the live facets hand out, without building
/// the mesh: 9 floats per kept triangle into out (room for 9 n). Returns the
/// number of triangles written.
std::size_t weldedPositions(std::size_t n, const float* coords, bool scaledGrid, float* out);

/// Ascending facet indices of one edge-connected piece.
using Shell = std::vector<std::int32_t>;

class MeshModel {
  public:
    std::vector<MeshFacet> facets;
    std::vector<MeshVertex> vertices;
    std::vector<UvCoord> uvs;
    std::vector<Shell> shells;     ///< filled by splitShells
    std::vector<MeshModel> parts;  ///< filled by SeparateParts

    // ---- Building (MeshModelBuild.cpp) ----
    /// Welds a float soup (9 floats per triangle) on a 101^3 grid by the exact
    /// bit patterns of the coordinates. colours (9n, 0..1), uv (6n) and
    /// materials (n) are optional (null). Triangles that name a vertex twice
    /// are dropped.
    void buildFromSoup(std::size_t n, const float* coords, const float* colours, const float* uv,
                       const int* materials);
    /// As buildFromSoup with colour bytes and a grid scaled to n (n > 0).
    void buildFromByteSoup(std::size_t n, const float* coords, const std::uint8_t* colours,
                           const float* uv, const int* materials);
    /// Double-precision soup; keeps every triangle, degenerate or not.
    void buildFromDoubleSoup(std::size_t n, const double* coords, const double* colours,
                             const double* uv, const int* materials);
    /// Rebuilds from the live facets: drops deleted facets and unused vertices.
    /// A mesh without live facets is left unchanged.
    void rebuild();
    /// Recomputes shells: edge-connected pieces of the live facets.
    void splitShells();
    /// The same by a walk from each unvisited facet (any incidence lists).
    void splitShellsByWalk();
    std::size_t liveFacetCount() const;

    // ---- Check and repair (MeshRepair.cpp) ----
    /// True when a defect was found. Mode 0 strict, 1 closed, 2 covered.
    bool checkMesh(int mode) const;
    /// Deletes every live facet on the same three vertices as an earlier one.
    void removeDuplicateFacets();
    /// The same facet by facet (any incidence lists and facets).
    void removeDuplicateFacetsInTurn();
    /// Makes every shell consistently oriented and facing outward (uses shells).
    void orientShells();
    bool isInconsistentPair(std::int32_t a, std::int32_t b) const;
    bool hasNonManifoldEdge(std::int32_t a) const;
    void flipFacet(std::int32_t f);

    // ---- Hole filling (HoleFiller.cpp) ----
    void fillHoles();

    // ---- Reduction (MeshReduction.cpp) ----
    /// Chooses the ordered (coloured or textured mesh) or the random reduction.
    void Reduce(double ratio);

    // ---- Separation (ShellGrouping.cpp) ----
    /// Fills parts: one per group of overlapping shells, volume >= 1 only.
    void SeparateParts();
    /// Enclosed volume for an outward closed mesh; 0 when not positive.
    double volume() const;
};

/// True when the incidence lists are exactly the corners of the facets, each
/// list in ascending (facet, corner) order, as the builders leave them.
bool incidenceMatchesFacets(const MeshModel& mesh);

}  // namespace jovmesh
