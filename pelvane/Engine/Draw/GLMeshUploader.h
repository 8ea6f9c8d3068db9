#pragma once
// The mesh uploader of the 3D view: makes the three GL buffers of a mesh in
// the view's context and deletes them there. Releasing makes the view's
// context current when another (or none) is, deletes only buffers that
// exist, and after the context is gone only forgets the names, since the
// buffers went with it. GUI thread only.
#include <QPointer>

#include "Engine/Model/MeshUploader.h"

class QOpenGLContext;
class QSurface;

class GLMeshUploader : public MeshUploader {
  public:
    /// context and surface: the view's (not owned; the context is watched).
    GLMeshUploader(QOpenGLContext* context, QSurface* surface);

    void Upload(MeshData& mesh) override;
    void Release(MeshData& mesh) override;

    /// Buffers made and not yet deleted.
    int LiveBuffers() const { return live_; }
    /// Whether the view's context still exists.
    bool HasContext() const { return !context_.isNull(); }

  private:
    /// Makes the view's context current when it is not; false without it.
    bool MakeCurrent(QOpenGLContext*& previous, QSurface*& previousSurface);
    void Restore(QOpenGLContext* previous, QSurface* previousSurface);

    QPointer<QOpenGLContext> context_;
    QSurface* surface_;
    int live_ = 0;
};
