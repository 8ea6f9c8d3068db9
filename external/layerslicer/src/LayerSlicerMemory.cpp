// The exported call in memory: slice the given facets, hand the layers back.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "LayerSweep.h"
#include "ParallelFor.h"
#include "StlFacets.h"
#include "layerslicer/LayerSlicer.h"
#include "platform/DebugOutput.h"

namespace {

static_assert(sizeof(layerslicer::Facet) == 9 * sizeof(float), "facets are packed corners");

// The public view and the storage behind it, freed together.
struct OwnedLayers : LayerSlicerLayers {
    std::vector<layerslicer::Facet> facets;
    std::vector<uint64_t> layerOffsets;
    std::vector<uint64_t> contourOffsets;
    std::vector<uint8_t> solid;
    std::vector<double> xy;
    std::vector<int32_t> edges;
};

// Cutting is the first 90 %, the flat arrays the rest.
constexpr double kCutShare = 90.0;

// The contours of all layers flattened in layer order; layers are filled in
// parallel once their offsets are known.
void Flatten(const layerslicer::SliceResult& slices, OwnedLayers& out) {
    const std::size_t layerCount = slices.layers.size();
    out.layerOffsets.assign(layerCount + 1, 0);
    std::vector<uint64_t> firstPoint(layerCount + 1, 0);
    for (std::size_t i = 0; i < layerCount; ++i) {
        const layerslicer::SliceLayer& layer = slices.layers[i];
        uint64_t points = 0;
        for (const layerslicer::SliceContour& c : layer.contours) points += c.points.size();
        out.layerOffsets[i + 1] = out.layerOffsets[i] + layer.contours.size();
        firstPoint[i + 1] = firstPoint[i] + points;
    }
    const std::size_t contourCount = static_cast<std::size_t>(out.layerOffsets.back());
    const std::size_t pointCount = static_cast<std::size_t>(firstPoint.back());
    out.contourOffsets.resize(contourCount + 1);
    out.contourOffsets[contourCount] = pointCount;
    out.solid.resize(contourCount);
    out.xy.resize(2 * pointCount);
    out.edges.resize(pointCount);
    layerslicer::ParallelFor(0, static_cast<long>(layerCount), [&](long l) {
        const std::size_t i = static_cast<std::size_t>(l);
        const layerslicer::SliceLayer& layer = slices.layers[i];
        std::size_t contour = static_cast<std::size_t>(out.layerOffsets[i]);
        std::size_t point = static_cast<std::size_t>(firstPoint[i]);
        for (const layerslicer::SliceContour& c : layer.contours) {
            out.contourOffsets[contour] = point;
            out.solid[contour] = c.solid ? 1 : 0;
            ++contour;
            for (std::size_t k = 0; k < c.points.size(); ++k, ++point) {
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
    out.layerContours = out.layerOffsets.data();
    out.contourCount = contourCount;
    out.contourPoints = out.contourOffsets.data();
    out.contourSolid = out.solid.data();
    out.points = out.xy.data();
    out.edgeFacets = out.edges.data();
    out.facetCount = out.facets.size();
    out.corners = out.facets.empty() ? nullptr : out.facets.front().data();
}

int SliceInMemory(const float* corners, uint64_t facetCount, double thickness,
                  LayerSlicerProgress progress, void* context, LayerSlicerLayers** layers) {
    if (!layers) return kLayerSlicerBadArgument;
    *layers = nullptr;
    if ((!corners && facetCount > 0) ||
        facetCount > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ||
        !(thickness > 0) || !std::isfinite(thickness))
        return kLayerSlicerBadArgument;
    auto owned = std::make_unique<OwnedLayers>();
    static_cast<LayerSlicerLayers&>(*owned) = LayerSlicerLayers{};
    owned->facets.resize(static_cast<std::size_t>(facetCount));
    if (facetCount > 0)
        std::memcpy(owned->facets.data(), corners,
                    static_cast<std::size_t>(facetCount) * sizeof(layerslicer::Facet));

    bool stopped = false;
    const auto report = [&](double percent) {
        if (!progress || stopped) return !stopped;
        char cancel = 0;
        progress(context, static_cast<float>(percent), &cancel);
        stopped = cancel == 1;
        return !stopped;
    };
    layerslicer::LayerProgress cut;
    if (progress) cut = [&](double share) { return report(kCutShare * share); };
    layerslicer::SliceResult slices;
    std::string error;
    if (!layerslicer::SliceFacets(owned->facets, thickness, slices, error, cut)) {
        if (stopped) return kLayerSlicerCancelled;
        jov::platform::DebugOutput("[QMT]layerslicer===> " + error);
        return kLayerSlicerTooManyLayers;
    }
    Flatten(slices, *owned);
    if (!report(100.0)) return kLayerSlicerCancelled;
    *layers = owned.release();
    return kLayerSlicerOk;
}

}  // namespace

JOV_API int fnLayerslicerMemory(const float* corners, uint64_t facetCount, double thickness,
                                LayerSlicerProgress progress, void* context,
                                LayerSlicerLayers** layers) {
    try {
        return SliceInMemory(corners, facetCount, thickness, progress, context, layers);
    } catch (...) {
        if (layers) *layers = nullptr;
        return kLayerSlicerFailed;
    }
}

JOV_API void fnLayerslicerFreeLayers(LayerSlicerLayers* layers) {
    delete static_cast<OwnedLayers*>(layers);
}
