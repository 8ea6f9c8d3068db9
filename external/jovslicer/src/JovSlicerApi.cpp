// The exported calls: read the line, check the arrays, slice, write.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>

#include "ArgumentLine.h"
#include "MeshFacets.h"
#include "SliceJob.h"
#include "jovslicer/JovSlicer.h"
#include "platform/DebugOutput.h"

namespace {

// Atomic because stop_slice may be called from another thread than the one slicing. There is one
// flag for the process, so slices running at the same time would share it.
std::atomic<bool> stopRequested{false};

// Far beyond what fits in memory; keeps vertex indices in an int.
constexpr std::int64_t kMaxTriangles = 500000000;

void Log(const std::string& text) {
    jov::platform::DebugOutput("[QMT]jovslicer===> " + text);
}

// The counts are checked before ReadFacets, which sizes its arrays and reads the corners by them
// without checks of its own.
int Slice(const jovslicer::SliceOptions& options, const double* corners, const int* triangleCounts,
          int meshCount) {
    if (options.outputPath.empty()) {
        Log("no output path");
        return kJovSlicerBadArgument;
    }
    if (meshCount < 0 || (meshCount > 0 && !triangleCounts)) return kJovSlicerBadMesh;
    std::int64_t triangles = 0;
    for (int m = 0; m < meshCount; ++m) {
        if (triangleCounts[m] < 0) return kJovSlicerBadMesh;
        triangles += triangleCounts[m];
        // Tested after each addition, so the sum stays far from overflow. The limit means 1.5
        // billion corners, below the int maximum of 2,147,483,647.
        if (triangles > kMaxTriangles) return kJovSlicerBadMesh;
    }
    if (triangles > 0 && !corners) return kJovSlicerBadMesh;
    const jovslicer::MeshFacets mesh = jovslicer::ReadFacets(corners, triangles);
    // The largest distance from the origin along any axis: the minima are negated so that they
    // compare as magnitudes. Without triangles it is 0.
    const double reach =
        std::max({-mesh.minX, -mesh.minY, mesh.maxX, mesh.maxY, -mesh.zBottom, mesh.zTop});
    // Has to come before slicing, where coordinates are rounded to 64-bit units of 1e-5 mm.
    // Shifting by the minimum can double the reach: 2e13 mm either way becomes 4e13 mm, or 4e18
    // units.
    if (!(reach <= jovslicer::kMaxMillimetres)) {
        Log("coordinates beyond the fixed point");
        return kJovSlicerOutOfRange;
    }
    switch (jovslicer::SliceToFile(mesh, options, stopRequested)) {
        case jovslicer::JobResult::Ok:
            return kJovSlicerOk;
        case jovslicer::JobResult::Stopped:
            Log("stopped");
            return kJovSlicerStopped;
        case jovslicer::JobResult::BadLayerHeight:
            Log("bad layer height");
            return kJovSlicerBadArgument;
        case jovslicer::JobResult::TooManyLayers:
            Log("more than 1,000,000 layers");
            return kJovSlicerTooManyLayers;
        case jovslicer::JobResult::WriteFailed:
            Log("cannot write " + options.outputPath);
            return kJovSlicerWriteFailed;
        case jovslicer::JobResult::DiskFull:
            Log("no space left for " + options.outputPath);
            return kJovSlicerDiskFull;
        case jovslicer::JobResult::OutOfMemory:
            Log("out of memory");
            return kJovSlicerOutOfMemory;
        case jovslicer::JobResult::OutOfRange:
            Log("layer heights beyond the fixed point");
            return kJovSlicerOutOfRange;
        case jovslicer::JobResult::Failed:
            break;
    }
    return kJovSlicerFailed;
}

// A failed call leaves no layer file at the path, not even an older one.
int SliceOrRemove(const char* args, const double* corners, const int* triangleCounts,
                  int meshCount) {
    // Cleared before anything else, so an earlier stop is forgotten while one that arrives during
    // parsing or reading still counts.
    stopRequested.store(false);
    if (!args) return kJovSlicerBadArgument;
    const jovslicer::SliceOptions options = jovslicer::ParseArguments(args);
    // The catch-all below leaves this value in place.
    int result = kJovSlicerFailed;
    try {
        result = Slice(options, corners, triangleCounts, meshCount);
    } catch (const std::bad_alloc&) {
        Log("out of memory");
        result = kJovSlicerOutOfMemory;
    } catch (...) {
    }
    // Also runs when the arguments or arrays were rejected before slicing began. The result of
    // remove is ignored, since there may be no file.
    if (result != kJovSlicerOk && !options.outputPath.empty())
        std::remove(options.outputPath.c_str());
    return result;
}

}  // namespace

JOV_API int fnJov3r(const char* args, const double* corners, const int* triangleCounts,
                    int meshCount) {
    // Keeps exceptions from crossing the exported call, including those thrown outside the inner
    // try, such as during parsing.
    try {
        return SliceOrRemove(args, corners, triangleCounts, meshCount);
    } catch (...) {
        return kJovSlicerFailed;
    }
}

// Only raises the flag and returns at once; it does not wait for the slice to end.
JOV_API void stop_slice() {
    stopRequested.store(true);
}
