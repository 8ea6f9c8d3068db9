#pragma once
// The call in memory behind fnLayerslicerMemory: the layers handed back as
// the flat arrays of LayerSlicerLayers, with the storage behind them.
#include <stdint.h>

#include <vector>

#include "layerslicer/LayerSlicer.h"

namespace layerslicer {

/// The public view and the storage behind it, freed together.
struct FlatLayers : LayerSlicerLayers {
    std::vector<uint64_t> layerOffsets;
    std::vector<uint64_t> contourOffsets;
    std::vector<uint8_t> solid;
    std::vector<double> xy;
    std::vector<int32_t> edges;
};

/// fnLayerslicerMemory on threads threads (below 1: as many as the load
/// leaves free); the same layers at any count. *layers receives a
/// FlatLayers on success.
int SliceToFlatLayers(const float* corners, uint64_t facetCount, double thickness,
                      LayerSlicerProgress progress, void* context, int threads,
                      LayerSlicerLayers** layers);

}  // namespace layerslicer
