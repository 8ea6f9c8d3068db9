#pragma once
// Readers of the slicer's three SVG layer files. A file in exactly the form
// the slicer writes (its head and tail, one line per group mark and per item,
// attribute texts without entities or white space other than spaces) is read
// straight from its bytes, in parallel; any other file through a pugixml
// document. Both give the same record.
//
// Shared rules: the root is the first top-level element named exactly "svg";
// every direct "g" child of it is one layer (or facet), usable or not; items
// are the direct children of a "g" with the file's item name. Coordinate
// texts are split as SplitString splits them (runs of separators give no
// empty piece), without copying, and each number is read in the C locale
// from the start of its piece (leading blanks skipped, trailing text
// ignored). A piece that holds no finite number in range, a vertex without
// its y, a segment with fewer than three tokens: the item is skipped, so no
// reader ever reads past what it has.
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "autopoints/SliceRecords.h"

namespace JovSupport {

/// Each reader loads its file and appends to the record; false (record
/// unchanged) when the file does not load or has no "svg" root.
bool ReadPolygonsSvg(PolygonLayers& record, const std::u16string& path);
bool ReadMeshSvg(SliceMesh& record, const std::u16string& path);
bool ReadSegmentsSvg(SegmentLayers& record, const std::u16string& path);
/// All three files of stem ("_polygons.svg", "_mesh.svg", "_segments.svg"),
/// each as its reader above; false when any could not be read.
bool ReadLayerFiles(PolygonLayers& polygons, SliceMesh& mesh, SegmentLayers& segments,
                    const std::u16string& stem);

/// The parsers behind the readers, given the "svg" root.
void ParsePolygonsSvg(PolygonLayers& record, const pugi::xml_node& root);
void ParseMeshSvg(SliceMesh& record, const pugi::xml_node& root);
void ParseSegmentsSvg(SegmentLayers& record, const pugi::xml_node& root);

/// The slicer's own form read from a file's whole text, with the same
/// result as the parsers above; false (record unchanged) for any other text.
bool ParsePolygonsText(std::string_view text, PolygonLayers& record);
bool ParseMeshText(std::string_view text, SliceMesh& record);
bool ParseSegmentsText(std::string_view text, SegmentLayers& record);

/// "x,y x,y ...": false when a vertex lacks a number.
bool ParsePolygonPoints(std::string_view text, std::vector<Point2d>& points);
/// "x y z x y z x y z" (the first ","-piece of each token); an incomplete
/// last group is dropped; false when a piece holds no number.
bool ParseFacetPoints(std::string_view text, std::vector<Point3d>& corners);
/// "x1,y1 x2,y2 facet"; further tokens ignored; false when incomplete.
bool ParseSegmentPoints(std::string_view text, SliceSegment& segment);

/// A finite double from the start of a piece, strtod-style but in the C locale.
bool ReadNumber(std::string_view piece, double& value);
/// A base-10 int from the start of a piece, strtol-style.
bool ReadInteger(std::string_view piece, int& value);

}  // namespace JovSupport
