#pragma once
// Slices a welded mesh into the layer file, band by band.
#include <atomic>
#include <string>

#include "ArgumentLine.h"
#include "MeshFacets.h"

namespace jovslicer {

inline constexpr long kMaxLayers = 1000000;
/// The largest coordinate, height or layer top in mm that the layers' fixed
/// point (1e-5 mm in 64 bits, with room for differences and the union's
/// arithmetic) holds.
inline constexpr double kMaxMillimetres = 2.0e13;

enum class JobResult {
    Ok,
    Stopped,
    BadLayerHeight,
    TooManyLayers,
    WriteFailed,
    DiskFull,
    OutOfMemory,
    OutOfRange,
    Failed
};

/// Layers of a model whose highest corner is top, with a first layer of
/// first and the others of height (mm): the layers whose top lies at or
/// below it, a count within float noise of a whole number taken as that
/// number; 0 when the model is lower than the first layer. With first equal
/// to height it is the program's layer count of the preview.
double LayerCountBelow(double top, double first, double height);

/// Writes the layer file of mesh to options.outputPath; removes it again on
/// any result but Ok. stop is polled before every layer.
JobResult SliceToFile(const MeshFacets& mesh, const SliceOptions& options,
                      const std::atomic<bool>& stop);

}  // namespace jovslicer
