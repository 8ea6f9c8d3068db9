// The exported call: read, slice, write.
#include <cmath>
#include <new>
#include <string>

#include "LayerSweep.h"
#include "StlFacets.h"
#include "SvgLayerWriter.h"
#include "layerslicer/LayerSlicer.h"
#include "platform/DebugOutput.h"

namespace {

// The stem is the path up to its last ".", the whole path when it has none.
std::string Stem(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

int Slice(const jov_wchar* stlPath, double thickness) {
    if (!stlPath || !(thickness > 0) || !std::isfinite(thickness)) return kLayerSlicerBadArgument;
    const std::string path = jov::Utf16ToUtf8(jov::WideString(stlPath));
    if (path.empty()) return kLayerSlicerBadArgument;
    std::string error;
    std::vector<layerslicer::Facet> facets;
    if (!layerslicer::ReadBinaryStl(path, facets, error)) {
        jov::platform::DebugOutput("[QMT]layerslicer===> " + error);
        return kLayerSlicerBadStl;
    }
    layerslicer::SliceResult slices;
    if (!layerslicer::SliceFacets(facets, thickness, slices, error)) {
        jov::platform::DebugOutput("[QMT]layerslicer===> " + error);
        return kLayerSlicerTooManyLayers;
    }
    if (!layerslicer::WriteLayerFiles(Stem(path), facets, slices, error)) {
        jov::platform::DebugOutput("[QMT]layerslicer===> " + error);
        return kLayerSlicerWriteFailed;
    }
    return kLayerSlicerOk;
}

}  // namespace

JOV_API int fnLayerslicer(const jov_wchar* stlPath, double thickness) {
    try {
        return Slice(stlPath, thickness);
    } catch (...) {
        return kLayerSlicerFailed;
    }
}
