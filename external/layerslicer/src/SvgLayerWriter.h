#pragma once
// Writes the three SVG layer files (format in layerslicer/LayerSlicer.h).
#include <string>
#include <vector>

#include "LayerSweep.h"
#include "StlFacets.h"

namespace layerslicer {

/// The file names for a stem: stem + "_polygons.svg", "_mesh.svg", "_segments.svg".
std::vector<std::string> LayerFileNames(const std::string& stem);

/// The texts of the three files, in the order of LayerFileNames.
std::string PolygonsSvg(const SliceResult& slices);
std::string MeshSvg(const std::vector<Facet>& facets);
std::string SegmentsSvg(const SliceResult& slices);

/// Writes all three files; on failure removes any of them that was written
/// and returns false with a message.
bool WriteLayerFiles(const std::string& stem, const std::vector<Facet>& facets,
                     const SliceResult& slices, std::string& error);

/// Shortest text that reads back to the same double, in the C locale.
std::string FormatNumber(double value);

}  // namespace layerslicer
