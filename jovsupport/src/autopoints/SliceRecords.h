#pragma once
// What the automatic point search reads from the slicer's three layer files:
// the layer polygons, the model's facets and the cut segments per layer.
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <polyclipping/clipper.hpp>

namespace JovSupport {

/// Clipper coordinates are millimetres times this (0.0001 mm units).
inline constexpr double kClipperUnitsPerMm = 10000.0;

struct Point2d {
    double x = 0.0, y = 0.0;
};

struct Point3d {
    double x = 0.0, y = 0.0, z = 0.0;
};

/// One layer of the polygons file; polygon j has kind j.
struct PolygonLayer {
    std::vector<std::vector<Point2d>>
        polygons;                    ///< file coordinates: offsets from the model minimum
    std::vector<std::string> kinds;  ///< "W" solid contour, "B" hole
};

class PolygonLayers {
  public:
    std::vector<PolygonLayer> layers;      ///< layer i: heights 0.1 i to 0.1 (i + 1)
    std::vector<ClipperLib::Paths> paths;  ///< path j of list i is polygon j of layer i

    /// Appends one path list per layer: each polygon moved back by the model
    /// minimum and scaled to Clipper units, truncated toward zero. A polygon
    /// without points, or with a coordinate that no Clipper unit can hold,
    /// gives an empty path, so indices stay aligned with the polygons.
    void BuildPaths(double minX, double minY);
};

class SliceMesh {
  public:
    std::vector<std::vector<Point3d>>
        facets;                    ///< facet i of the model; well formed with three corners
    std::vector<Point3d> normals;  ///< unit normal per facet, (0, 0, 0) when degenerate
    std::map<int, double> downFacingHeights;  ///< flat down-facing facets above the first slice

    /// Fills normals (one per facet, aligned) and downFacingHeights; a facet
    /// without three corners gets the normal (0, 0, 0).
    void ComputeNormals();

    /// The normal of a facet; NaN components for an index outside the list.
    Point3d NormalOf(int facet) const;
};

struct SliceSegment {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;  ///< file coordinates
    int facet = 0;                                  ///< index into SliceMesh::facets
};

/// An edge given by its two end points (x1, y1, x2, y2), compared exactly.
using EdgeKey = std::array<double, 4>;

struct EdgeKeyHash {
    std::size_t operator()(const EdgeKey& k) const;
};

/// Both directions of every cut edge of a layer to a facet index.
using EdgeFacetMap = std::unordered_map<EdgeKey, int, EdgeKeyHash>;

class SegmentLayers {
  public:
    std::vector<std::vector<SliceSegment>> layers;

    /// Takes the facet normals for the edge maps of the layers held now. A
    /// layer's map is made on its first lookup (most layers are never looked
    /// up): every cut edge of the layer, in both directions, to the facet with
    /// the lowest normal z among those whose segments run along it (the first
    /// on equal z). Segments of zero length, and segments whose facet index
    /// lies outside the normal list, are passed over.
    void BuildEdgeFacets(const std::vector<Point3d>& normals);

    /// The facet of an edge of a layer; 0 when the edge (or the layer) is unknown.
    int EdgeFacet(int layer, const EdgeKey& key) const;

    /// The edge map of a layer (made now if it was not yet); the layer must
    /// be one of those BuildEdgeFacets saw.
    const EdgeFacetMap& EdgeFacets(int layer) const;
    /// How many layers have edge maps to give.
    std::size_t MappedLayers() const { return mapped_; }

  private:
    std::vector<double> normalZ_;  ///< per facet
    std::size_t mapped_ = 0;
    mutable std::vector<EdgeFacetMap> edgeFacets_;
    mutable std::unique_ptr<std::once_flag[]> made_;
};

}  // namespace JovSupport
