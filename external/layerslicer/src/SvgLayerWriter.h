#pragma once
// Writes the three SVG layer files (format in layerslicer/LayerSlicer.h).
#include <ostream>
#include <string>
#include <vector>

#include "LayerSweep.h"
#include "StlFacets.h"

namespace layerslicer {

/// The file names for a stem: stem + "_polygons.svg", "_mesh.svg", "_segments.svg".
std::vector<std::string> LayerFileNames(const std::string& stem);

/// The three files' texts, written layer by layer (or facet by facet).
/// progress (if set) hears the share written after each layer (each block of
/// facets); false stops the writing, which then returns false.
bool WritePolygonsSvg(std::ostream& out, const SliceResult& slices,
                      const LayerProgress& progress = {});
bool WriteMeshSvg(std::ostream& out, const std::vector<Facet>& facets,
                  const LayerProgress& progress = {});
bool WriteSegmentsSvg(std::ostream& out, const SliceResult& slices,
                      const LayerProgress& progress = {});

/// Writes all three files; on failure, or when progress stops it, removes
/// any of them that was written and returns false with a message. progress
/// hears the share of all three files.
bool WriteLayerFiles(const std::string& stem, const std::vector<Facet>& facets,
                     const SliceResult& slices, std::string& error,
                     const LayerProgress& progress = {});

/// Shortest text that reads back to the same double, in the C locale.
std::string FormatNumber(double value);

}  // namespace layerslicer
