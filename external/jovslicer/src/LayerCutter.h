#pragma once
// Cuts one layer: facet cuts, chained contours, their non-zero union, and the
// layer's group text.
#include <string>
#include <vector>

#include "ArgumentLine.h"
#include "MeshFacets.h"

namespace jovslicer {

/// Coordinates inside a layer are whole units of 1e-5 mm.
inline constexpr double kUnitsPerMm = 100000.0;

struct LayerSpec {
    long index;  ///< layer number, from 0 at the plate
    double top;  ///< the layer's top, mm (the "z" written)
    double cut;  ///< the height it is cut at, mm
};

class LayerCutter {
  public:
    LayerCutter(const MeshFacets& mesh, const std::vector<PeelThreshold>& thresholds)
        : mesh_(mesh), thresholds_(thresholds) {}

    /// Appends the layer's <g> line to out. facets lists the facets that the
    /// cut crosses (zMin < cut <= zMax), in increasing order.
    void Cut(const LayerSpec& layer, const std::vector<int>& facets, std::string& out);

  private:
    const MeshFacets& mesh_;
    const std::vector<PeelThreshold>& thresholds_;
};

}  // namespace jovslicer
