#pragma once
// layerslicer: cuts a binary STL file into 0.1 mm layers and writes three SVG
// layer files beside it for the support-point search of jovsupport.
//
// Given "<stem>.stl" (the stem is the path up to its last "."), one call
// writes, before it returns:
//
//   <stem>_polygons.svg   one <g> per layer, bottom up. Layer i covers the
//                         heights thickness * i to thickness * (i + 1) from
//                         z = 0 and is cut at its middle; layers under a model
//                         lifted off z = 0 are empty groups. Each closed
//                         contour is <polygon style="..." points="x,y x,y ..."/>
//                         with x and y as offsets from the model's minimum x
//                         and y (over all facet corners). A contour at even
//                         nesting depth is solid material, style "fill: white",
//                         wound counter-clockwise; at odd depth it is a hole,
//                         "fill: black", wound clockwise.
//   <stem>_mesh.svg       one <g> per facet in STL order, holding
//                         <polygon points="x y z x y z x y z"/>: the three
//                         corners in model coordinates.
//   <stem>_segments.svg   one <g> per layer, matching the polygons file. Every
//                         polygon edge, the closing one included, is one
//                         <segment points="x1,y1 x2,y2 facet"/>, facet being
//                         the STL index of the facet whose cut made it. The end
//                         points are textually identical to the polygon's
//                         vertices.
//
// Numbers are written in the C locale, as the shortest text that reads back
// to the same value: cut points rounded to 1e-6 mm as doubles, mesh corners
// as the STL's floats. A corner counts as above the cutting plane when its z
// is at or above it, so a cut point lies strictly inside an edge or on its
// upper end; an edge shared by two facets (corners of equal coordinates)
// gives both the same point.
//
// Facets are swept in order of their lowest corner; work grows with the
// number of cut facets, not with facets times layers. Contours that do not
// close (an open mesh) are left out.
#include <stdint.h>

#include "platform/Export.h"
#include "platform/WideChar.h"

// ---- Results of fnLayerslicer, fnLayerslicerProgress and fnLayerslicerMemory ----
enum LayerSlicerResult {
    kLayerSlicerOk = 0,
    kLayerSlicerBadArgument = -1,    // null path, or a thickness not above 0
    kLayerSlicerBadStl = -2,         // file missing, not a file, or truncated
    kLayerSlicerTooManyLayers = -3,  // more than 1,000,000 layers
    kLayerSlicerWriteFailed = -4,    // a layer file could not be written
    kLayerSlicerFailed = -5,         // out of memory or another failure
    kLayerSlicerCancelled = -6       // stopped through the progress callback
};

/// Progress of one slicing call: percent done (0 to 100, rising) and a byte
/// that the callee sets to 1 to stop the call; context is the caller's.
typedef void (*LayerSlicerProgress)(void* context, float percent, char* cancel);

// ---- Slicing ----

/// Slices the binary STL file at stlPath (UTF-16, zero-terminated) into
/// layers of the given thickness (mm) and writes the three layer files. On
/// any failure no layer file is left behind and the result names the cause.
/// Runs on the caller's thread; safe to call from several threads on
/// different files.
JOV_API int fnLayerslicer(const jov_wchar* stlPath, double thickness);

/// fnLayerslicer with progress: progress (may be null) hears the percent
/// done after the file is read and after every layer that is cut or
/// written. Setting the cancel byte ends the call before its next layer
/// with kLayerSlicerCancelled and no layer file left behind.
JOV_API int fnLayerslicerProgress(const jov_wchar* stlPath, double thickness,
                                  LayerSlicerProgress progress, void* context);

// ---- Slicing in memory ----

/// The three layers of fnLayerslicerMemory, exactly what the three files
/// would hold, in flat arrays owned by the library until
/// fnLayerslicerFreeLayers.
///
/// Polygons layer: layer i holds the contours layerContours[i] up to
/// layerContours[i + 1] - 1 (layerCount + 1 offsets); contour c holds the
/// points contourPoints[c] up to contourPoints[c + 1] - 1 (contourCount + 1
/// offsets), x and y of point p being points[2 p] and points[2 p + 1] as the
/// polygons file gives them (offsets from minX, minY). contourSolid[c] is 1
/// for a solid contour ("fill: white"), 0 for a hole ("fill: black").
/// Segments layer: every contour edge from point p to the next (the last
/// back to the contour's first), in contour and point order, is one segment
/// made by facet edgeFacets[p].
/// Mesh layer: facetCount facets, corners[9 f] to corners[9 f + 8] being the
/// corners of facet f as given: corners is the caller's own array, which
/// must stay as it is while the layers are read.
typedef struct LayerSlicerLayers {
    double minX;
    double minY;
    uint64_t layerCount;
    const uint64_t* layerContours;
    uint64_t contourCount;
    const uint64_t* contourPoints;
    const uint8_t* contourSolid;
    const double* points;
    const int32_t* edgeFacets;
    uint64_t facetCount;
    const float* corners;
} LayerSlicerLayers;

/// fnLayerslicerProgress on triangles in memory: corners holds x, y, z of
/// the three corners of each of facetCount facets (9 floats a facet, in
/// STL order; at most 2^31 - 1 facets). On success *layers receives the
/// layers, to be given back to fnLayerslicerFreeLayers; on any failure it
/// receives null. No file is read or written. progress (may be null) hears
/// the percent done after every layer cut and 100 at the end; its cancel
/// byte ends the call with kLayerSlicerCancelled.
JOV_API int fnLayerslicerMemory(const float* corners, uint64_t facetCount, double thickness,
                                LayerSlicerProgress progress, void* context,
                                LayerSlicerLayers** layers);

/// Frees what fnLayerslicerMemory handed out; null is ignored.
JOV_API void fnLayerslicerFreeLayers(LayerSlicerLayers* layers);
