/*
 * Copies a mesh's vertices and normals into two OpenGL buffers and deletes them later, borrowing
 * the view's context for the work. Upload and Release put their GL calls between MakeCurrent and
 * Restore, which gives the caller's context and surface back. Upload deletes no earlier buffers,
 * so a mesh that holds some needs Release first.
 */
#include "Engine/Draw/GLMeshUploader.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "Engine/Model/MeshData.h"

GLMeshUploader::GLMeshUploader(QOpenGLContext* context, QSurface* surface)
    : context_(context), surface_(surface) {}

bool GLMeshUploader::MakeCurrent(QOpenGLContext*& previous, QSurface*& previousSurface) {
    previous = QOpenGLContext::currentContext();
    previousSurface = previous ? previous->surface() : nullptr;
    if (context_.isNull()) return false;
    if (previous == context_) return true;
    return context_->makeCurrent(surface_);
}

void GLMeshUploader::Restore(QOpenGLContext* previous, QSurface* previousSurface) {
    // The view's context was current from the start, so nothing was switched.
    if (previous == context_) return;
    if (previous && previousSurface) {
        previous->makeCurrent(previousSurface);
    } else if (!context_.isNull()) {
        // With no earlier context and surface to return to, the view's context is let go rather
        // than left current.
        context_->doneCurrent();
    }
}

void GLMeshUploader::Upload(MeshData& mesh) {
    if (!mesh.Vertices() || !mesh.Normals()) return;
    QOpenGLContext* previous = nullptr;
    QSurface* previousSurface = nullptr;
    if (!MakeCurrent(previous, previousSurface)) return;
    QOpenGLFunctions* gl = context_->functions();
    const auto arrayBuffer = [gl](const void* data, qsizetype bytes) {
        GLuint name = 0;
        gl->glGenBuffers(1, &name);
        gl->glBindBuffer(GL_ARRAY_BUFFER, name);
        // glBufferData copies the bytes, so the buffer does not depend on the mesh's vectors
        // afterwards.
        gl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        return name;
    };
    // QVector3D is three packed floats, the 12 bytes per vertex GL reads.
    static_assert(sizeof(QVector3D) == 3 * sizeof(float));
    const QVector<QVector3D>& vertices = *mesh.Vertices();
    const QVector<QVector3D>& normals = *mesh.Normals();
    // The corners are drawn in their order: no index buffer.
    mesh.SetVertexBuffer(arrayBuffer(vertices.constData(), vertices.size() * qsizetype(12)));
    mesh.SetNormalBuffer(arrayBuffer(normals.constData(), normals.size() * qsizetype(12)));
    live_ += 2;
    Restore(previous, previousSurface);
}

void GLMeshUploader::Release(MeshData& mesh) {
    // The names are taken out and zeroed before the context is tried, so the mesh keeps no stale
    // name on either path. A second Release then finds zeros and leaves live_ unchanged.
    const GLuint names[2] = {mesh.VertexBuffer(), mesh.NormalBuffer()};
    mesh.SetVertexBuffer(0);
    mesh.SetNormalBuffer(0);
    QOpenGLContext* previous = nullptr;
    QSurface* previousSurface = nullptr;
    if (!MakeCurrent(previous, previousSurface)) {
        // The context is gone and its buffers with it.
        for (GLuint name : names) live_ -= name != 0 ? 1 : 0;
        return;
    }
    QOpenGLFunctions* gl = context_->functions();
    for (GLuint name : names) {
        if (name == 0) continue;
        gl->glDeleteBuffers(1, &name);
        --live_;
    }
    Restore(previous, previousSurface);
}
