/*
 * Keeps one process-wide uploader pointer and falls back to a counting uploader that numbers
 * buffers from 1, because 0 marks a mesh without buffers.
 */
#include "Engine/Model/MeshUploader.h"

#include "Engine/Model/MeshData.h"

namespace {
MeshUploader*& CurrentSlot() {
    static MeshUploader* current = nullptr;
    return current;
}
NullMeshUploader& DefaultUploader() {
    // Allocated once and not deleted, so meshes destroyed during static destruction can still
    // release through it.
    static NullMeshUploader* uploader = new NullMeshUploader;
    return *uploader;
}
}  // namespace

MeshUploader* MeshUploader::Current() {
    MeshUploader* current = CurrentSlot();
    return current ? current : &DefaultUploader();
}

void MeshUploader::SetCurrent(MeshUploader* uploader) {
    CurrentSlot() = uploader;
}

void NullMeshUploader::Upload(MeshData& mesh) {
    mesh.SetVertexBuffer(next_++);
    mesh.SetNormalBuffer(next_++);
    live_ += 2;
}

void NullMeshUploader::Release(MeshData& mesh) {
    // Names already 0 are not counted, so a repeated release leaves live_ unchanged.
    for (std::uint32_t name : {mesh.VertexBuffer(), mesh.NormalBuffer()}) {
        if (name != 0) --live_;
    }
    mesh.SetVertexBuffer(0);
    mesh.SetNormalBuffer(0);
}
