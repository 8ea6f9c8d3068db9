/*
 * Turns triangles held in memory into layers laid out as flat arrays. SliceToFlatLayers checks its
 * arguments and has SliceCorners cut the facets on a worker pool; Flatten then copies the nested
 * contours into the vectors of one FlatLayers and points its public view at them. The object
 * passes to the caller only after the last progress report; on an earlier return or an exception
 * the unique_ptr frees it.
 */
#include "FlatLayers.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "CallerProgress.h"
#include "LayerSweep.h"
#include "ParallelFor.h"
#include "platform/DebugOutput.h"

namespace layerslicer {
namespace {

// Cutting is the first 90 %, the flat arrays the rest.
constexpr double kCutShare = 90.0;

// The contours of all layers flattened in layer order; layers are filled in
// parallel once their offsets are known.
void Flatten(const SliceResult& slices, WorkerPool& pool, FlatLayers& out) {
    const std::size_t layerCount = slices.layers.size();
    // One entry more than there are layers, so layer i ends where entry i + 1 starts: layers of 2,
    // 0 and 3 contours give 0, 2, 2, 5.
    out.layerOffsets.assign(layerCount + 1, 0);
    std::vector<uint64_t> firstPoint(layerCount + 1, 0);
    for (std::size_t i = 0; i < layerCount; ++i) {
        const SliceLayer& layer = slices.layers[i];
        uint64_t points = 0;
        for (const SliceContour& c : layer.contours) points += c.points.size();
        out.layerOffsets[i + 1] = out.layerOffsets[i] + layer.contours.size();
        firstPoint[i + 1] = firstPoint[i] + points;
    }
    const std::size_t contourCount = static_cast<std::size_t>(out.layerOffsets.back());
    const std::size_t pointCount = static_cast<std::size_t>(firstPoint.back());
    out.contourOffsets.resize(contourCount + 1);
    // The layer loop writes only where each contour starts, so the closing offset is set here;
    // without contours it is the sole entry, 0.
    out.contourOffsets[contourCount] = pointCount;
    out.solid.resize(contourCount);
    out.xy.resize(2 * pointCount);
    out.edges.resize(pointCount);
    // Each layer writes only the ranges its offsets assign to it, so threads share no element. The
    // arrays must have their full size before this point.
    pool.For(0, static_cast<long>(layerCount), [&](long l, int) {
        const std::size_t i = static_cast<std::size_t>(l);
        const SliceLayer& layer = slices.layers[i];
        std::size_t contour = static_cast<std::size_t>(out.layerOffsets[i]);
        std::size_t point = static_cast<std::size_t>(firstPoint[i]);
        for (const SliceContour& c : layer.contours) {
            out.contourOffsets[contour] = point;
            out.solid[contour] = c.solid ? 1 : 0;
            ++contour;
            for (std::size_t k = 0; k < c.points.size(); ++k, ++point) {
                // Contours hold indices into their layer's point table; a point used by two
                // contours is written out for each.
                const std::size_t at = static_cast<std::size_t>(c.points[k]);
                out.xy[2 * point] = layer.xs[at];
                out.xy[2 * point + 1] = layer.ys[at];
                out.edges[point] = c.facets[k];
            }
        }
    });
    out.minX = slices.minX;
    out.minY = slices.minY;
    out.layerCount = layerCount;
    // Pointers are taken after the last resize, since a reallocation would leave them dangling.
    out.layerContours = out.layerOffsets.data();
    out.contourCount = contourCount;
    out.contourPoints = out.contourOffsets.data();
    out.contourSolid = out.solid.data();
    out.points = out.xy.data();
    out.edgeFacets = out.edges.data();
}

}  // namespace

int SliceToFlatLayers(const float* corners, uint64_t facetCount, double thickness,
                      LayerSlicerProgress progress, void* context, int threads,
                      LayerSlicerLayers** layers) {
    if (!layers) return kLayerSlicerBadArgument;
    *layers = nullptr;
    // The negated comparison also refuses a NaN thickness. Facet indices are stored as int32_t,
    // hence the upper bound on the count.
    if ((!corners && facetCount > 0) ||
        facetCount > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        !(thickness > 0) || !std::isfinite(thickness))
        return kLayerSlicerBadArgument;
    auto owned = std::make_unique<FlatLayers>();
    static_cast<LayerSlicerLayers&>(*owned) = LayerSlicerLayers{};

    CallerProgress report(progress, context);
    LayerProgress cut;
    if (progress) cut = [&](double share) { return report(kCutShare * share); };
    SliceResult slices;
    std::string error;
    WorkerPool pool(threads);
    if (!SliceCorners(corners, static_cast<std::size_t>(facetCount), thickness, pool, slices, error,
                      cut)) {
        // A cancelled cut also returns false, so this is asked first; with the facet count bounded
        // above, what remains is the layer limit.
        if (report.Stopped()) return kLayerSlicerCancelled;
        jov::platform::DebugOutput("[QMT]layerslicer===> " + error);
        return kLayerSlicerTooManyLayers;
    }
    Flatten(slices, pool, *owned);
    // The mesh layer is the caller's own corners.
    owned->facetCount = facetCount;
    owned->corners = facetCount > 0 ? corners : nullptr;
    // The callback can still cancel here, so ownership is released only afterwards.
    if (!report(100.0)) return kLayerSlicerCancelled;
    *layers = owned.release();
    return kLayerSlicerOk;
}

}  // namespace layerslicer
