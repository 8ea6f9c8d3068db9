/*
 * Runs one automatic support search: it has a run-time loaded library cut the model into 0.1 mm
 * layers, fills the layer records and turns the points found into support points. GenerateAuto
 * tries slicing in memory first; when the library lacks those entry points, it writes the model
 * into a private folder, and GetSliceInfo slices that file and reads the layer files back. Both
 * routes finish in the same order, normals, edge maps, then Clipper paths, because the edge maps
 * rank facets by normal z. Callbacks receive the progress, and the cancel byte they may set ends
 * the run with no points.
 */
#include "autopoints/SupportPointsList.h"

#include <fcntl.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "autopoints/LayerSvgReaders.h"
#include "autopoints/MemoryLayers.h"
#include "core/DebugLog.h"
#include "core/Stopwatch.h"
#include "mesh/MarkMeshing.h"
#include "platform/DynamicLibrary.h"
#include "platform/HugePages.h"
#include "platform/Paths.h"
#include "platform/WideChar.h"

namespace JovSupport {
namespace {

using SlicerFunction = int (*)(const jov_wchar* stlPath, double thickness);
// The slicer's call with progress and cancel: percent 0 to 100, a cancel
// byte set to 1 to stop, and the caller's context.
using SlicerProgress = void (*)(void* context, float percent, char* cancel);
using ProgressSlicerFunction = int (*)(const jov_wchar* stlPath, double thickness,
                                       SlicerProgress progress, void* context);
using MemorySlicerFunction = int (*)(const float* corners, uint64_t facetCount, double thickness,
                                     SlicerProgress progress, void* context,
                                     LayerSlicerLayers** layers);
using FreeLayersFunction = void (*)(LayerSlicerLayers* layers);
// The only slicer result told apart below. Any other failure shows only in the layers or files
// that the slicer leaves behind.
constexpr int kSlicerCancelled = -6;
// The generator hears the slicing as 5 to 19 percent, the reading of the
// layer files as 19; the search that follows starts at 20.
constexpr float kSliceProgressFrom = 5.0f;
// The slicer's percent is mapped linearly: 50 percent is reported as 5 + 14 * 50 / 100 = 12.
constexpr float kSliceProgressSpan = 14.0f;
// Finer steps than this are not reported: each report may wait for the
// program's GUI thread.
constexpr float kSliceProgressStep = 0.2f;

// Carries the slicer's plain function callback over to the run's callback. The slicer gets a
// pointer to this object as its context, so the object must outlive the slicing call.
struct SliceProgress {
    SupportProgressCallback report;
    // Starting below the range lets the first report through: at 0 percent the value is 5, which
    // is 6 above this.
    float last = -1.0f;
    bool cancelled = false;
    static void Forward(void* context, float percent, char* cancel) {
        auto* self = static_cast<SliceProgress*>(context);
        const float value = kSliceProgressFrom + kSliceProgressSpan * percent / 100.0f;
        // A step of 0.2 out of 14 is about 1.4 slicer percent. A skipped call leaves the cancel
        // byte alone, so a stop request is only picked up at a report that passes.
        if (value - self->last < kSliceProgressStep) return;
        self->last = value;
        char stop = 0;
        self->report(value, &stop);
        if (stop == 1) {
            // Remembered here as well, so the caller knows of the stop whatever value the slicer
            // then returns.
            self->cancelled = true;
            *cancel = 1;
        }
    }
};

constexpr double kSliceThickness = 0.1;
// Each is added to the STL path without its extension; GetSliceInfo deletes these files before it
// slices.
constexpr const char* kLayerFileSuffixes[] = {"_polygons.svg", "_mesh.svg", "_segments.svg", ".svg",
                                              "_meshIdx.svg"};

// Puts a little-endian value together byte by byte, so neither alignment nor the machine's byte
// order matters: 2C 01 00 00 gives 300. The casts come before the shifts so that a high top byte
// does not land in the sign bit of an int.
std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float ReadFloat(const std::uint8_t* p) {
    const std::uint32_t bits = ReadU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A single write may take only part of the data, so the loop goes on from where it stopped, and a
// call interrupted by a signal is repeated. After false, part of the data may already be in the
// file.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The stem of a path: up to its last ".", the whole path when it has none.
std::string Stem(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(0, dot);
}

// A folder of its own for one run (mode 0700, unique name), removed with
// everything in it when the run ends, however it ends.
class RunFolder {
  public:
    explicit RunFolder(const std::u16string& workDirectory) {
        std::filesystem::path base = workDirectory.empty()
                                         ? jov::platform::UserTempFolder()
                                         : std::filesystem::path(jov::Utf16ToUtf8(workDirectory));
        // mkdtemp replaces the X characters in place, so it needs a writable buffer. path_ is set
        // only on success, which is what Made reports.
        std::string pattern = (base / "pictureCpp-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~RunFolder() { Remove(); }
    // A copy would delete the folder while the other object still uses it.
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    void Remove() {
        if (path_.empty()) return;
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // matters because the destructor comes through here. Clearing the path makes a second call
        // do nothing.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        path_.clear();
    }

  private:
    std::string path_;
};

// The slicer is loaded only by absolute path from the application folder.
bool InApplicationFolder(const std::filesystem::path& library) {
    if (!library.is_absolute()) return false;
    std::error_code ec1, ec2;
    // Links and ".." are resolved on both sides, so different spellings of one folder compare
    // equal. The library must lie directly in that folder; a subfolder does not match.
    const auto folder = std::filesystem::weakly_canonical(library.parent_path(), ec1);
    const auto application =
        std::filesystem::weakly_canonical(jov::platform::ApplicationFolder(), ec2);
    // A folder that cannot be resolved counts as a mismatch, so the library is refused.
    return !ec1 && !ec2 && folder == application;
}

}  // namespace

namespace {

// The facet count of an STL image and the minimum corner x and y; false when
// the image is shorter than its count says. corners (if given) receives the
// nine corner values of each facet. Read in blocks on the runtime's threads;
// the blocks' minima are taken in order, so the first of equal ones wins as
// in one pass.
bool ReadModelImage(const std::vector<std::uint8_t>& image, std::uint64_t& count,
                    PlaneMinima& minima, std::unique_ptr<float[]>* corners) {
    constexpr double kNone = std::numeric_limits<double>::max();
    // Set before the size checks, so the minima are defined even on false. An image with zero
    // facets returns true and leaves both at the largest double.
    minima = {kNone, kNone};
    // A binary STL starts with an 80-byte header and a 4-byte facet count, followed by 50 bytes
    // per facet.
    if (image.size() < 84) return false;
    count = ReadU32(image.data() + 80);
    // An image of 184 bytes has room for (184 - 84) / 50 = 2 facets, so a count of 3 is refused.
    // Extra bytes at the end are accepted.
    if (count > (image.size() - 84) / 50) return false;
    float* out = nullptr;
    if (corners) {
        // Left unset here: each block's thread writes its own part first.
        corners->reset(new float[count * 9]);
        out = corners->get();
        jov::platform::AdviseHugePages(out, count * 9 * sizeof(float));
    }
    constexpr std::uint64_t kBlock = 16384;
    // Rounded up so that a partial last block is included: 20000 facets make 2 blocks, and the
    // second ends at 20000 through the min below.
    const long blocks = static_cast<long>((count + kBlock - 1) / kBlock);
    std::vector<PlaneMinima> blockMinima(static_cast<std::size_t>(blocks), {kNone, kNone});
#pragma omp parallel for schedule(static)
    for (long b = 0; b < blocks; ++b) {
        PlaneMinima m = {kNone, kNone};
        const std::uint64_t end = std::min(count, (static_cast<std::uint64_t>(b) + 1) * kBlock);
        for (std::uint64_t i = static_cast<std::uint64_t>(b) * kBlock; i < end; ++i) {
            // A facet record is a 12-byte normal, three corners of 12 bytes and 2 further bytes.
            // Corner 1 therefore has its x at 12 + 12 = 24 and its y at 28.
            const std::uint8_t* facet = image.data() + 84 + i * 50;
            for (int corner = 0; corner < 3; ++corner) {
                const double x = ReadFloat(facet + 12 + 12 * corner);
                const double y = ReadFloat(facet + 16 + 12 * corner);
                // A NaN fails this comparison, so it never becomes the minimum.
                if (x < m.first) m.first = x;
                if (y < m.second) m.second = y;
            }
            if (out)
                for (int k = 0; k < 9; ++k) out[9 * i + k] = ReadFloat(facet + 12 + 4 * k);
        }
        // Stored once per block, so the threads do not keep writing to neighbouring slots during
        // the scan.
        blockMinima[static_cast<std::size_t>(b)] = m;
    }
    for (const PlaneMinima& m : blockMinima) {
        if (m.first < minima.first) minima.first = m.first;
        if (m.second < minima.second) minima.second = m.second;
    }
    return true;
}

}  // namespace

bool WriteModelStlFile(const std::vector<std::uint8_t>& image, const std::string& path,
                       PlaneMinima& minima) {
    std::uint64_t count = 0;
    // Checked before the file is opened, so an image that is too short leaves any file at the path
    // untouched.
    if (!ReadModelImage(image, count, minima, nullptr)) return false;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Only the counted facets are written; bytes after them in the image are dropped.
    const bool written = WriteAll(fd, image.data(), 84 + count * 50);
    // close runs even after a failed write, to give the descriptor back, and its result counts
    // because it can report a late write error. On either failure the partial file is deleted.
    const bool closed = ::close(fd) == 0;
    if (written && closed) return true;
    ::unlink(path.c_str());
    return false;
}

SupportPointsList::SupportPointsList() = default;
SupportPointsList::~SupportPointsList() = default;

void SupportPointsList::GenMesh(const SupportDataPtr& record) {
    if (record) GenMarkMesh(*record);
}

// status is 1 from the start and the early returns leave it so; a finished search sets 2 when it
// found points and 3 when it found none. The early returns hand back an empty list.
std::vector<SupportPoint> SupportPointsList::GenerateAuto(
    const std::u16string& /*density*/, double radius, const std::vector<int>& givenThresholds,
    const std::vector<std::uint8_t>& modelImage, const std::u16string& workDirectory,
    const std::u16string& slicerLibraryPath, const std::u16string& /*thirdPath*/,
    SupportProgressCallback perCall) {
    DebugLog("JovSupport::SupportPointsList::GenerateAuto[IN]");
    char cancel = 0;
    // The callback is stored in the object, so it also serves later runs that pass none.
    if (perCall) callProgress = perCall;
    status = 1;
    std::vector<SupportPoint> points;
    if (givenThresholds.size() != 4) {
        DebugLog(
            "JovSupport::SupportPointsList::GenerateAuto===> Error: %zu thresholds, 4 expected",
            givenThresholds.size());
        return points;
    }

    // The file route's folder lives as long as the run, as its files did.
    std::optional<RunFolder> folder;
    Stopwatch sliceWatch;
    sliceWatch.Start();
    const SliceRoute route = SliceInMemory(modelImage, slicerLibraryPath);
    // A cancelled slice also arrives as kFailed. Only kNoMemoryEntry leads on to the file route.
    if (route == SliceRoute::kFailed) return points;
    if (route == SliceRoute::kNoMemoryEntry) {
        folder.emplace(workDirectory);
        if (!folder->Made()) {
            DebugLog(
                "JovSupport::SupportPointsList::GenerateAuto===> Error: cannot make a temporary "
                "folder in %s",
                jov::Utf16ToUtf8(workDirectory).c_str());
            return points;
        }
        const std::string stlPath = folder->Path() + "/pictureCpp.stl";
        PlaneMinima minima;
        if (!WriteModelStlFile(modelImage, stlPath, minima)) {
            DebugLog("JovSupport::SupportPointsList::GenerateAuto===> Error: cannot write %s",
                     stlPath.c_str());
            return points;
        }
        DebugLog("JovSupport::SupportPointsList::GenerateAuto==> xyMinLaction: %f, %f",
                 minima.first, minima.second);
        sliceWatch.Start();
        if (!GetSliceInfo(jov::Utf8ToUtf16(stlPath), slicerLibraryPath, minima)) return points;
    }
    DebugLog("JovSupport::SupportPointsList::GenerateAuto===> Slice Time: %ld (ms)",
             static_cast<long>(sliceWatch.Stop()));
    if (sliced) sliced();

    // Both callbacks get the same cancel byte, which is looked at once, after the second call.
    callProgress(50.0f, &cancel);
    progress(20.0f, &cancel);
    if (cancel == 1) return points;

    thresholds = givenThresholds;
    std::vector<PointRecord> found;
    Stopwatch searchWatch;
    searchWatch.Start();
    FindNecessarySupportPointsNew(radius, found);
    DebugLog(
        "JovSupport::SupportPointsList::GenerateAuto===> FindNecessarySupportPointsNew time: "
        "%ld (ms)",
        static_cast<long>(searchWatch.Stop()));

    if (found.empty()) {
        status = 3;
    } else {
        // Slot 0 of a record is handed over last; slots 1 to 3 and 4 to 6 make the two vectors.
        for (const PointRecord& f : found)
            points.emplace_back(RHVector3(f[1], f[2], f[3]), RHVector3(f[4], f[5], f[6]), f[0]);
        status = 2;
    }
    // Needed only for the normal end; on the returns above, the folder's destructor does the
    // removal.
    if (folder) folder->Remove();
    DebugLog("JovSupport::SupportPointsList::GenerateAuto===> Total Support Points: %d",
             static_cast<int>(points.size()));
    DebugLog("JovSupport::SupportPointsList::GenerateAuto[OUT]");
    return points;
}

// kNoMemoryEntry is returned before any record is touched, so the caller can start the file route
// from the same state. kFailed covers a refused or missing library, a short image and a cancel.
SupportPointsList::SliceRoute SupportPointsList::SliceInMemory(
    const std::vector<std::uint8_t>& modelImage, const std::u16string& slicerLibraryPath) {
    const std::filesystem::path library(jov::Utf16ToUtf8(slicerLibraryPath));
    jov::platform::DynamicLibrary slicer;
    // The folder test comes first, so a library from elsewhere is never opened.
    if (!InApplicationFolder(library) || !slicer.Open(library)) {
        DebugLog(
            "JovSupport::SupportPointsList::GetSliceInfo===> Error: Unable to find "
            "layerslicer.dll (C++).");
        if (!slicer.Error().empty())
            DebugLog("JovSupport::SupportPointsList::GetSliceInfo===> %s", slicer.Error().c_str());
        return SliceRoute::kFailed;
    }
    const auto slice = slicer.Function<MemorySlicerFunction>("fnLayerslicerMemory");
    const auto release = slicer.Function<FreeLayersFunction>("fnLayerslicerFreeLayers");
    // Both entries are required, because the layers that the one hands out are given back through
    // the other.
    if (!slice || !release) return SliceRoute::kNoMemoryEntry;

    std::uint64_t count = 0;
    PlaneMinima minima;
    std::unique_ptr<float[]> corners;
    if (!ReadModelImage(modelImage, count, minima, &corners)) {
        DebugLog(
            "JovSupport::SupportPointsList::SliceInMemory===> Error: the model image is shorter "
            "than its facet count");
        return SliceRoute::kFailed;
    }
    DebugLog("JovSupport::SupportPointsList::GenerateAuto==> xyMinLaction: %f, %f", minima.first,
             minima.second);
    // The mesh layer is the corners given: read, with its normals, on a
    // thread of its own while the slicer cuts, and taken back where the run
    // would not have had it.
    const std::size_t facetBase = sliceMesh.facets.size();
    // Normals are only appended, so their old length is enough to undo them. The heights are map
    // entries that may be overwritten, so a full copy is kept.
    const std::size_t normalBase = sliceMesh.normals.size();
    const std::map<int, double> heightsBefore = sliceMesh.downFacingHeights;
    bool normalsMade = true;
    // Besides undoing the normals and heights, this clears normalsMade, which makes the end of the
    // method compute them again for the facets then held.
    const auto dropNormals = [&] {
        sliceMesh.normals.resize(normalBase);
        sliceMesh.downFacingHeights = heightsBefore;
        normalsMade = false;
    };
    // OpenMP keeps these settings per thread, and a new thread would start with the defaults. They
    // are read here on the calling thread and applied inside the new one.
    const auto readMesh = [this, &corners, count, dynamic = omp_get_dynamic(),
                           threads = omp_get_max_threads()] {
        omp_set_dynamic(dynamic);
        omp_set_num_threads(threads);
        ReadMemoryMesh(corners.get(), count, sliceMesh);
        sliceMesh.ComputeNormals();
    };
    std::future<void> mesh;
    try {
        // The explicit launch policy forces a real thread; the default one could put the work off
        // until get(). If no thread can be started, the mesh is read right here before slicing.
        mesh = std::async(std::launch::async, readMesh);
    } catch (const std::system_error&) {
        readMesh();
    }
    SliceProgress sliceProgress{progress};
    LayerSlicerLayers* layers = nullptr;
    const int sliced = slice(corners.get(), count, kSliceThickness, &SliceProgress::Forward,
                             &sliceProgress, &layers);
    // The other thread writes sliceMesh and reads corners, so it must end before either is used
    // further. get() also passes on an exception thrown there. The future is not valid when the
    // mesh was read without a thread.
    if (mesh.valid()) mesh.get();
    if (sliceProgress.cancelled || sliced == kSlicerCancelled) {
        release(layers);
        sliceMesh.facets.resize(facetBase);
        dropNormals();
        DebugLog("JovSupport::SupportPointsList::SliceInMemory===> cancelled while slicing");
        return SliceRoute::kFailed;
    }
    // A failed slice leaves the records empty, as missing layer files do.
    const bool read = layers && ReadMemoryContours(*layers, polygonLayers, segmentLayers);
    if (layers && !read)
        DebugLog("JovSupport::SupportPointsList::SliceInMemory===> Error: malformed layers");
    // The mesh read ahead is kept only if the slicer reports the same count and the very same
    // corner buffer. !read is tested first and covers null layers, so the pointer is not followed
    // then.
    if (!read || layers->facetCount != count || layers->corners != corners.get()) {
        // A slicer that hands back other corners: the mesh layer is its own.
        sliceMesh.facets.resize(facetBase);
        dropNormals();
        if (read) ReadMemoryMesh(layers->corners, layers->facetCount, sliceMesh);
    }
    // The layers are released only after their contours and corners have been read, and before
    // Close, since the release function lives in the library.
    release(layers);
    slicer.Close();

    char cancel = 0;
    progress(kSliceProgressFrom + kSliceProgressSpan, &cancel);
    if (cancel == 1) {
        // The facets and contours stay, and only normals and heights are undone. This matches the
        // file route, where a stop at this point comes after the files are read but before the
        // normals are computed.
        if (normalsMade) dropNormals();
        return SliceRoute::kFailed;
    }
    // Needed when the mesh read ahead was dropped above; otherwise the other thread's normals are
    // already in place.
    if (!normalsMade) sliceMesh.ComputeNormals();
    segmentLayers.BuildEdgeFacets(sliceMesh.normals);
    polygonLayers.BuildPaths(minima.first, minima.second);
    return SliceRoute::kSliced;
}

// Slices the STL file and loads the layer files written beside it. The minima come from the
// caller, since the model image is not read here. False means that the library or its entry point
// was not available, or that the run was cancelled.
bool SupportPointsList::GetSliceInfo(const std::u16string& stlPath,
                                     const std::u16string& slicerLibraryPath, PlaneMinima minima) {
    const std::filesystem::path library(jov::Utf16ToUtf8(slicerLibraryPath));
    jov::platform::DynamicLibrary slicer;
    if (!InApplicationFolder(library) || !slicer.Open(library)) {
        DebugLog(
            "JovSupport::SupportPointsList::GetSliceInfo===> Error: Unable to find "
            "layerslicer.dll (C++).");
        if (!slicer.Error().empty())
            DebugLog("JovSupport::SupportPointsList::GetSliceInfo===> %s", slicer.Error().c_str());
        return false;
    }
    const auto slice = slicer.Function<SlicerFunction>("fnLayerslicer");
    if (!slice) {
        DebugLog(
            "JovSupport::SupportPointsList::GetSliceInfo===>  Error: Not Found fnLayerslicer "
            "function");
        slicer.Close();
        return false;
    }
    const std::string stem = Stem(jov::Utf16ToUtf8(stlPath));
    // Files of an earlier run must never pass for this model's layers.
    std::error_code ec;
    // Errors are ignored, and a file that does not exist is not one.
    for (const char* suffix : kLayerFileSuffixes) std::filesystem::remove(stem + suffix, ec);
    // Where the slicer can report, the generator's callback hears the
    // slicing and may stop it between layers.
    SliceProgress sliceProgress{progress};
    // This entry is optional, while the plain one above is required even when this exists. Without
    // it, the first chance to cancel is after the layer files are read.
    const auto sliceWithProgress = slicer.Function<ProgressSlicerFunction>("fnLayerslicerProgress");
    const int sliced = sliceWithProgress
                           ? sliceWithProgress(stlPath.c_str(), kSliceThickness,
                                               &SliceProgress::Forward, &sliceProgress)
                           : slice(stlPath.c_str(), kSliceThickness);
    // The function pointers must not be called after this. Nothing below needs the library,
    // because the results are in files.
    slicer.Close();
    if (sliceProgress.cancelled || sliced == kSlicerCancelled) {
        DebugLog("JovSupport::SupportPointsList::GetSliceInfo===> cancelled while slicing");
        return false;
    }

    // Once the files are read the generator may stop the run too.
    const auto stopped = [&] {
        char cancel = 0;
        progress(kSliceProgressFrom + kSliceProgressSpan, &cancel);
        return cancel == 1;
    };
    ReadLayerFiles(polygonLayers, sliceMesh, segmentLayers, jov::Utf8ToUtf16(stem));
    // Stopping here skips the normals, edge maps and paths, but leaves the records as read.
    if (stopped()) return false;
    sliceMesh.ComputeNormals();
    segmentLayers.BuildEdgeFacets(sliceMesh.normals);
    polygonLayers.BuildPaths(minima.first, minima.second);
    return true;
}

}  // namespace JovSupport
