// The exported call in memory: slice the given facets, hand the layers back.
#include "FlatLayers.h"
#include "layerslicer/LayerSlicer.h"

JOV_API int fnLayerslicerMemory(const float* corners, uint64_t facetCount, double thickness,
                                LayerSlicerProgress progress, void* context,
                                LayerSlicerLayers** layers) {
    try {
        // The 0 leaves the number of threads to the pool.
        return layerslicer::SliceToFlatLayers(corners, facetCount, thickness, progress, context, 0,
                                              layers);
    } catch (...) {
        // By now unwinding has freed the unfinished layers, so the caller must be left with null.
        if (layers) *layers = nullptr;
        return kLayerSlicerFailed;
    }
}

JOV_API void fnLayerslicerFreeLayers(LayerSlicerLayers* layers) {
    // The object was created as a FlatLayers and its base has no virtual destructor, so the cast
    // is needed for the vectors to be freed.
    delete static_cast<layerslicer::FlatLayers*>(layers);
}
