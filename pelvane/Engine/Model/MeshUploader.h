#pragma once
// Moves a mesh's arrays into GPU buffers and frees them again. The 3D view
// installs an OpenGL uploader while its context is current; until then the
// null uploader hands out buffer names without touching any GPU, so the
// scene logic runs without a context.
#include <cstdint>

class MeshData;

class MeshUploader {
  public:
    virtual ~MeshUploader() = default;
    /// Fills the mesh's three buffer names from its arrays.
    virtual void Upload(MeshData& mesh) = 0;
    /// Frees the mesh's buffers (index, vertex, normal) and sets them to 0.
    virtual void Release(MeshData& mesh) = 0;

    /// The uploader in use; never null.
    static MeshUploader* Current();
    /// Installs uploader (not owned); null restores the null uploader.
    static void SetCurrent(MeshUploader* uploader);
};

/// Counts buffers instead of creating them.
class NullMeshUploader : public MeshUploader {
  public:
    void Upload(MeshData& mesh) override;
    void Release(MeshData& mesh) override;
    /// Buffers handed out and not yet released.
    int LiveBuffers() const { return live_; }

  private:
    std::uint32_t next_ = 1;
    int live_ = 0;
};
