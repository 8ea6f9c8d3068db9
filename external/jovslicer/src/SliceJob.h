#pragma once
// Slices a welded mesh into the layer file, band by band.
#include <atomic>
#include <string>

#include "ArgumentLine.h"
#include "MeshFacets.h"

namespace jovslicer {

inline constexpr long kMaxLayers = 1000000;

enum class JobResult { Ok, Stopped, BadLayerHeight, TooManyLayers, WriteFailed, Failed };

/// Writes the layer file of mesh to options.outputPath; removes it again on
/// any result but Ok. stop is polled before every layer.
JobResult SliceToFile(const MeshFacets& mesh, const SliceOptions& options,
                      const std::atomic<bool>& stop);

}  // namespace jovslicer
