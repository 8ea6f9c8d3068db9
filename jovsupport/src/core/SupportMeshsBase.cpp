/*
 * Keeps the support records of a job and turns each into a cached STL image on demand. Records are
 * appended without an image. MeshImage or MakeMeshImages later sizes the cache, checks whether an
 * entry is missing or belongs to a replaced record, and calls the generator's own GenMesh to fill
 * it. Cache, record list and retired images are shared state that is resized only in serial code,
 * before the parallel loop starts.
 */
#include "core/SupportMeshsBase.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace JovSupport {

void NoProgress(float, char*) {}

SupportMeshsBase::~SupportMeshsBase() {
    Symbols.clear();
    modelImage.clear();
    model.Clear();
    _items2.clear();
    meshImages.clear();
    meshImageRecords.clear();
    retiredImages.clear();
}

void SupportMeshsBase::ReportProgress(float percent, char* cancel) const {
    if (progress) progress(percent, cancel);
}

int SupportMeshsBase::AddSupportDataWOMesh(const Vector3f& position, const Vector3f& scale,
                                           const Vector3f& rotation, int type,
                                           const RHVector3& direction, const Matrix4& orientation,
                                           const Matrix4& baseMatrix, const Matrix4& workMatrix,
                                           const double box[6], const double values[4],
                                           const Matrix4& finalTransform) {
    // The transforms are stored as given and UpdateTransform is not called, so the caller's
    // matrices must already agree with position, scale and rotation.
    auto record = std::make_shared<SupportData>();
    record->position = position;
    record->scale = scale;
    record->rotation = rotation;
    record->type = type;
    record->direction = direction;
    record->orientMatrix = orientation;
    record->rotMatrix = baseMatrix;
    record->workMatrix = workMatrix;
    record->boundingBox.SetCorners({box[0], box[1], box[2]}, {box[3], box[4], box[5]});
    for (int i = 0; i < 4; ++i) record->values[i] = values[i];
    record->transMatrix = finalTransform;
    _items2.push_back(record);
    if (type >= 15) GenMesh(_items2.back());
    return 0;
}

int SupportMeshsBase::AddSupportDataWOMesh(int type, const double values[4],
                                           const float* finalTransform) {
    // Position stays NaN here, so a later UpdateTransform copies transMatrix to workMatrix instead
    // of rebuilding it from the placement.
    auto record = std::make_shared<SupportData>();
    record->type = type;
    for (int i = 0; i < 4; ++i) record->values[i] = values[i];
    record->transMatrix = Matrix4::FromArray(finalTransform);
    _items2.push_back(record);
    if (type > 14) GenMesh(_items2.back());
    return 0;
}

// Only grows, and keeps both vectors the same length: with 3 entries and 5 records, entries 3 and
// 4 are added empty. Growth may move the inner vectors, but their bytes keep their address.
void SupportMeshsBase::SizeImageCache() {
    if (meshImages.size() < _items2.size()) {
        meshImages.resize(_items2.size());
        meshImageRecords.resize(_items2.size(), nullptr);
    }
}

// Compares the record's address, not its contents, so a record edited in place keeps its old
// image. Moving the vector into retiredImages keeps the address of its bytes.
bool SupportMeshsBase::ImageWanted(std::size_t i) {
    std::vector<std::uint8_t>& image = meshImages[i];
    if (!image.empty() && meshImageRecords[i] != _items2[i].get()) {
        retiredImages.push_back(std::move(image));
        image.clear();
    }
    return image.empty();
}

void SupportMeshsBase::MakeImage(std::size_t i) {
    const SupportDataPtr& record = _items2[i];
    std::vector<std::uint8_t>& image = meshImages[i];
    // Must come first, because the image size depends on the finished mesh. If it throws, the
    // image is still empty and a later request tries again.
    GenMesh(record);
    // A mesh without triangles gives the 84-byte image with count 0.
    image.assign(record->mesh.ImageSize(), 0);
    record->mesh.ToStlImage(image.data());
    meshImageRecords[i] = record.get();
}

// i must be below the record count; it is not checked. The reference is to a cache entry, which
// later growth of the cache can move.
const std::vector<std::uint8_t>& SupportMeshsBase::MeshImage(std::size_t i) {
    SizeImageCache();
    if (ImageWanted(i)) MakeImage(i);
    return meshImages[i];
}

void SupportMeshsBase::MakeMeshImages(std::size_t first, std::size_t last) {
    last = std::min(last, _items2.size());
    if (first >= last) return;
    SizeImageCache();
    // GenMesh changes only its record. A record listed at several indices
    // is meshed again at each, in index order, as one request after another
    // would do: its indices stay together, and the records are meshed side
    // by side.
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<const SupportData*, std::size_t> groupOf;
    for (std::size_t i = first; i < last; ++i) {
        // ImageWanted may append to retiredImages, which the threads would otherwise share, so it
        // runs here in the serial pass.
        if (!_items2[i] || !ImageWanted(i)) continue;
        // The new group's index is the current group count. Records A, B, A at indices 0 to 2 give
        // the groups {0, 2} and {1}.
        const auto [at, added] = groupOf.try_emplace(_items2[i].get(), groups.size());
        if (added) groups.emplace_back();
        groups[at->second].push_back(i);
    }
    const long count = static_cast<long>(groups.size());
    // No exception may leave the parallel loop: the first record's that
    // failed is raised after it.
    std::vector<std::exception_ptr> failures(groups.size());
#pragma omp parallel for schedule(dynamic, 16) if (count > 1)
    for (long k = 0; k < count; ++k) {
        try {
            for (const std::size_t i : groups[static_cast<std::size_t>(k)]) MakeImage(i);
        } catch (...) {
            // Each group writes only its own slot, so no lock is needed. A failure skips the rest
            // of that group, while the other groups still finish and keep their images.
            failures[static_cast<std::size_t>(k)] = std::current_exception();
        }
    }
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

}  // namespace JovSupport
