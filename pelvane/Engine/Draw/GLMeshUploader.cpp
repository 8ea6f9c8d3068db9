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
    if (previous == context_) return;
    if (previous && previousSurface) {
        previous->makeCurrent(previousSurface);
    } else if (!context_.isNull()) {
        context_->doneCurrent();
    }
}

void GLMeshUploader::Upload(MeshData& mesh) {
    if (!mesh.Vertices() || !mesh.Normals() || !mesh.Indices()) return;
    QOpenGLContext* previous = nullptr;
    QSurface* previousSurface = nullptr;
    if (!MakeCurrent(previous, previousSurface)) return;
    QOpenGLFunctions* gl = context_->functions();
    const auto arrayBuffer = [gl](GLenum target, const void* data, qsizetype bytes) {
        GLuint name = 0;
        gl->glGenBuffers(1, &name);
        gl->glBindBuffer(target, name);
        gl->glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
        gl->glBindBuffer(target, 0);
        return name;
    };
    // QVector3D is three packed floats, the 12 bytes per vertex GL reads.
    static_assert(sizeof(QVector3D) == 3 * sizeof(float));
    const QVector<QVector3D>& vertices = *mesh.Vertices();
    const QVector<QVector3D>& normals = *mesh.Normals();
    const QVector<std::uint32_t>& indices = *mesh.Indices();
    mesh.SetVertexBuffer(
        arrayBuffer(GL_ARRAY_BUFFER, vertices.constData(), vertices.size() * qsizetype(12)));
    mesh.SetNormalBuffer(
        arrayBuffer(GL_ARRAY_BUFFER, normals.constData(), normals.size() * qsizetype(12)));
    mesh.SetIndexBuffer(
        arrayBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.constData(), indices.size() * qsizetype(4)));
    live_ += 3;
    Restore(previous, previousSurface);
}

void GLMeshUploader::Release(MeshData& mesh) {
    const GLuint names[3] = {mesh.IndexBuffer(), mesh.VertexBuffer(), mesh.NormalBuffer()};
    mesh.SetIndexBuffer(0);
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
