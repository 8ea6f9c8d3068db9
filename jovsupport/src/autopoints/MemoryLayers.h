#pragma once
// The slicer's layers handed over in memory, made into the records that the
// three layer files give when read (LayerSvgReaders.h): the same numbers,
// the same items left out.
#include "autopoints/SliceRecords.h"
#include "layerslicer/LayerSlicer.h"

namespace JovSupport {

/// Appends the layers to the three records as the file readers would from
/// the files the slicer writes for the same facets. False, records
/// unchanged, when the offsets do not fit together.
bool ReadMemoryLayers(const LayerSlicerLayers& layers, PolygonLayers& polygons, SliceMesh& mesh,
                      SegmentLayers& segments);

/// The polygons and segments layers of ReadMemoryLayers alone; false,
/// records unchanged, when the offsets do not fit.
bool ReadMemoryContours(const LayerSlicerLayers& layers, PolygonLayers& polygons,
                        SegmentLayers& segments);

/// The mesh layer of ReadMemoryLayers alone, from the corners that the
/// slicer hands back as it (facetCount facets of nine values).
void ReadMemoryMesh(const float* corners, uint64_t facetCount, SliceMesh& mesh);

/// A mesh corner as the mesh file gives it back: the float's shortest text
/// read as a double; false for a corner the file reader refuses.
bool MeshFileValue(float corner, double& value);

}  // namespace JovSupport
