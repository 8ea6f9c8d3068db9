#pragma once
// Cuts facets into horizontal layers and chains the cuts into closed,
// nesting-oriented contours.
#include <functional>
#include <string>
#include <vector>

#include "StlFacets.h"

namespace layerslicer {

class WorkerPool;

/// One closed contour of a layer.
struct SliceContour {
    std::vector<int> points;  ///< indices into SliceLayer::xs / ys, in winding order
    std::vector<int> facets;  ///< facets[i] made the edge points[i] -> points[(i + 1) % n]
    bool solid = true;        ///< even nesting depth: material, wound counter-clockwise
};

/// The cut points and contours of one layer. Each cut point exists once, so
/// contours that share a point share its index (and its text when written).
struct SliceLayer {
    std::vector<double> xs;  ///< offsets from the model's minimum x, mm, rounded to 1e-6
    std::vector<double> ys;  ///< offsets from the model's minimum y, mm
    std::vector<SliceContour> contours;
};

struct SliceResult {
    double minX = 0;  ///< minimum x over the corners of the finite facets
    double minY = 0;
    std::vector<SliceLayer> layers;  ///< layer i cut at thickness * i + thickness / 2
};

inline constexpr long kMaxLayers = 1000000;

/// Called after each layer with the share of the work done (0 to 1); false
/// stops the work.
using LayerProgress = std::function<bool(double share)>;

/// Slices facets into layers of the given thickness (> 0) from z = 0 up to
/// the highest finite corner. Facets with a non-finite corner are not cut
/// and count for neither minimum.
/// Fails (with a message) when the model would need more than kMaxLayers
/// layers, or when progress (if set) stops it.
/// Runs on a pool of its own, as many threads as the load leaves free.
bool SliceFacets(const std::vector<Facet>& facets, double thickness, SliceResult& result,
                 std::string& error, const LayerProgress& progress = {});

/// SliceFacets on facetCount facets of nine corner values each (x, y, z of
/// corners 0, 1 and 2) on the given pool; progress is called on the calling
/// thread only. The same layers on any pool.
bool SliceCorners(const float* corners, std::size_t facetCount, double thickness, WorkerPool& pool,
                  SliceResult& result, std::string& error, const LayerProgress& progress = {});

}  // namespace layerslicer
