#pragma once
// The state of one support job and the base of every generator: the welded
// model with its transform, the symbols, the records and their cached images.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "core/SupportData.h"
#include "core/SupportSymbol.h"
#include "core/TopoModel.h"

namespace JovSupport {

/// Progress in percent and a cancel byte; setting the byte to 1 asks the work
/// that reported to stop.
using SupportProgressCallback = void (*)(float percent, char* cancel);

/// The callback of a new generator: does nothing.
void NoProgress(float percent, char* cancel);

class SupportMeshsBase {
  public:
    SupportMeshsBase() = default;
    virtual ~SupportMeshsBase();
    SupportMeshsBase(const SupportMeshsBase&) = delete;
    SupportMeshsBase& operator=(const SupportMeshsBase&) = delete;

    /// Builds the records without meshes.
    virtual void Generate() = 0;
    /// Builds one record's mesh.
    virtual void GenMesh(const SupportDataPtr& record) = 0;
    virtual void OnAdjustGenerate() {}
    virtual void Spare() {}

    /// Calls the stored callback.
    void ReportProgress(float percent, char* cancel) const;

    /// Appends a record made from these fields; kinds of 15 and more are
    /// meshed at once. 0.
    int AddSupportDataWOMesh(const Vector3f& position, const Vector3f& scale,
                             const Vector3f& rotation, int type, const RHVector3& direction,
                             const Matrix4& orientation, const Matrix4& baseMatrix,
                             const Matrix4& workMatrix, const double box[6], const double values[4],
                             const Matrix4& finalTransform);
    /// The interface's restore: only kind, values and final transform given.
    int AddSupportDataWOMesh(int type, const double values[4], const float* finalTransform);

    /// Record i's mesh image (GenMesh, then the STL image), made on the
    /// first request and kept.
    const std::vector<std::uint8_t>& MeshImage(std::size_t i);
    /// Makes the images of records first to last - 1 that have none, on the
    /// machine's threads: the images MeshImage would make one after another.
    void MakeMeshImages(std::size_t first, std::size_t last);

    /// One image per record index, empty until asked for, with the record it
    /// was made from. An image whose record was replaced is retired, not
    /// freed: every image handed out stays valid until the generator goes.
    std::vector<std::vector<std::uint8_t>> meshImages;
    std::vector<const SupportData*> meshImageRecords;
    std::vector<std::vector<std::uint8_t>> retiredImages;
    SupportProgressCallback progress = NoProgress;
    std::vector<SupportDataPtr> _items2;
    TopoModel model;
    Matrix4 trans;
    std::vector<std::uint8_t> modelImage;
    std::vector<SupportSymbolPtr> Symbols;
    float plateWidth = 0.0f;
    float plateDepth = 0.0f;
    int status = 0;  ///< 1 while running, 2 when finished
    int editMode = 1;

  private:
    // One cache entry per record, also for records added after the first
    // request.
    void SizeImageCache();
    // Whether record i needs its image made; an image whose record was
    // replaced by a later run is retired first (it may still be in a
    // caller's hands).
    bool ImageWanted(std::size_t i);
    void MakeImage(std::size_t i);
};

}  // namespace JovSupport
