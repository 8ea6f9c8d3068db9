#pragma once
// The library-owned result arrays and the progress target of the exported
// interface. Process-wide: the library serves one call at a time.
#include <cstdint>
#include <memory>

#include "MeshModel.h"

namespace jovmesh {

class ResultArrays {
  public:
    static ResultArrays& Instance();

    /// Writes the live facets into new arrays (stored over the references
    /// without releasing what they named) and hands out the positions.
    void ExportResult(const MeshModel& mesh, unsigned* outTriCount, float** outSoup);
    /// As ExportResult followed by ReleaseSideArrays, without building the
    /// side arrays at all.
    void ExportPositions(const MeshModel& mesh, unsigned* outTriCount, float** outSoup);
    /// As ExportPositions of the mesh that buildFromSoup (scaledGrid false)
    /// or buildFromByteSoup (true) makes of the soup.
    void ExportWeldedSoup(std::size_t n, const float* coords, bool scaledGrid,
                          unsigned* outTriCount, float** outSoup);
    /// As ExportPositions for positions already made (9 floats per triangle).
    void AdoptPositions(std::unique_ptr<float[]> positions, std::size_t triangles,
                        unsigned* outTriCount, float** outSoup);
    /// Writes all parts one after another, with the part sizes.
    void ExportParts(const MeshModel& mesh, unsigned* outPartCount, int** outPartTriCounts,
                     float** outSoup, float** outRgb, float** outUv, int** outMaterial);
    /// Releases colours, texture coordinates and materials (kept: positions, part sizes).
    void ReleaseSideArrays();
    void FreeVertexArray();
    void FreeAll();

    /// Hands out an empty result (0 triangles, valid arrays of length 0).
    void ExportEmpty(unsigned* outTriCount, float** outSoup);

    // Progress: writes go to the caller's integer while a call runs, to a
    // library-owned sink otherwise.
    void BeginProgress(int* target) { progressTarget_ = target; }
    void EndProgress() { progressTarget_ = &progressSink_; }
    void Progress(int percent) {
        if (progressTarget_) *progressTarget_ = percent;
    }
    int* ProgressTarget() const { return progressTarget_; }

    const float* vertexArray() const { return vertexArray_; }
    const float* colorArray() const { return colorArray_; }
    const float* uvArray() const { return uvArray_; }
    const int* materialArray() const { return materialArray_; }
    const int* partTriCountArray() const { return partTriCountArray_; }

  private:
    void Allocate(std::size_t triangles);
    std::size_t Fill(const MeshModel& mesh, std::size_t start);

    float* vertexArray_ = nullptr;
    float* colorArray_ = nullptr;
    float* uvArray_ = nullptr;
    int* materialArray_ = nullptr;
    int* partTriCountArray_ = nullptr;
    int* progressTarget_ = nullptr;
    int progressSink_ = 0;
};

}  // namespace jovmesh
