// The exported call: read, slice, write.
#include <cmath>
#include <new>
#include <string>

#include "CallerProgress.h"
#include "LayerSweep.h"
#include "StlFacets.h"
#include "SvgLayerWriter.h"
#include "layerslicer/LayerSlicer.h"
#include "platform/DebugOutput.h"

namespace {

// The stem is the path up to its last ".", the whole path when it has none.
std::string Stem(const std::string& path) {
    // Only the last dot counts: "part.v2.stl" gives "part.v2".
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// Reading is the first 5 %, cutting up to 50 %, writing the rest.
constexpr double kReadShare = 5.0;
// Shares are widths, not end marks: a cut half done reports 5 + 45 * 0.5 = 27.5 percent.
constexpr double kCutShare = 45.0;
constexpr double kWriteShare = 50.0;

// Runs the steps in order and gives each failure its own result code. Exceptions pass through to
// the exported functions.
int Slice(const jov_wchar* stlPath, double thickness, LayerSlicerProgress progress, void* context) {
    // Written as a negation so that NaN, for which every comparison is false, is refused too.
    if (!stlPath || !(thickness > 0) || !std::isfinite(thickness)) return kLayerSlicerBadArgument;
    const std::string path = jov::Utf16ToUtf8(jov::WideString(stlPath));
    if (path.empty()) return kLayerSlicerBadArgument;
    std::string error;
    std::vector<layerslicer::Facet> facets;
    if (!layerslicer::ReadBinaryStl(path, facets, error)) {
        jov::platform::DebugOutput("[QMT]layerslicer===> " + error);
        return kLayerSlicerBadStl;
    }
    layerslicer::CallerProgress report(progress, context);
    // The first report comes after reading, so a caller cannot cancel while the file is being
    // read.
    if (!report(kReadShare)) return kLayerSlicerCancelled;
    layerslicer::LayerProgress cut, write;
    if (progress) {
        cut = [&](double share) { return report(kReadShare + kCutShare * share); };
        write = [&](double share) { return report(kReadShare + kCutShare + kWriteShare * share); };
    }
    layerslicer::SliceResult slices;
    if (!layerslicer::SliceFacets(facets, thickness, slices, error, cut)) {
        // Cancelling makes the sweep return false as well; without this check a stopped call would
        // come back as kLayerSlicerTooManyLayers.
        if (report.Stopped()) return kLayerSlicerCancelled;
        jov::platform::DebugOutput("[QMT]layerslicer===> " + error);
        return kLayerSlicerTooManyLayers;
    }
    // The facets go along because the slices refer to them only by index, while the mesh file
    // needs their corners.
    if (!layerslicer::WriteLayerFiles(Stem(path), facets, slices, error, write)) {
        if (report.Stopped()) return kLayerSlicerCancelled;
        jov::platform::DebugOutput("[QMT]layerslicer===> " + error);
        return kLayerSlicerWriteFailed;
    }
    return kLayerSlicerOk;
}

}  // namespace

JOV_API int fnLayerslicer(const jov_wchar* stlPath, double thickness) {
    // No exception may cross the exported boundary; a failed allocation in any step ends as
    // kLayerSlicerFailed.
    try {
        return Slice(stlPath, thickness, nullptr, nullptr);
    } catch (...) {
        return kLayerSlicerFailed;
    }
}

JOV_API int fnLayerslicerProgress(const jov_wchar* stlPath, double thickness,
                                  LayerSlicerProgress progress, void* context) {
    try {
        return Slice(stlPath, thickness, progress, context);
    } catch (...) {
        return kLayerSlicerFailed;
    }
}
