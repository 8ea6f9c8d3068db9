// OpenGL drawing of ModelDrawImplementor (declared with the drawer state in
// Controller/Model/DrawImplementor.h).
#include <QOpenGLFunctions_2_1>

#include "Controller/Model/DrawImplementor.h"
#include "Engine/Draw/CubeDrawImplementor.h"
#include "Engine/Draw/LegacyGL.h"

namespace {
// The clip plane sits this far inside the kept side, so that geometry lying
// exactly on the layer height is cut away.
constexpr double kClipOffset = 0.0001;
// Side of the cap quad at the clip height: covers every build plate.
constexpr float kCapSideMm = 150.0f;
}  // namespace

DrawImplementor* ModelDrawImplementor::Clone() const {
    auto* copy = new ModelDrawImplementor;
    copy->SetColor(Color());
    copy->SetPosition(Position());
    copy->SetBuffers(vertexBuffer_, normalBuffer_, cornerCount_);
    copy->clipMode_ = clipMode_;
    copy->capColor_ = capColor_;
    copy->boxColor_ = boxColor_;
    copy->totalBox_ = totalBox_;
    return copy;
}

void ModelDrawImplementor::Draw(const QMatrix4x4& matrix) {
    DrawImplementor::Draw(matrix);
    if (!IsDrawable()) return;
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (!gl) return;

    // The stored box has no translation: the cube gets the translation only.
    QMatrix4x4 translation;
    translation.setColumn(3, matrix.column(3));
    if (selected_) CubeDrawImplementor::DrawWireBox(gl, totalBox_, boxColor_, 2, translation);

    LegacyGL::SetColor(gl, Color());
    const double h = clipHeight_;
    if (clipMode_ != 0) {
        gl->glClearStencil(0);
        gl->glClear(GL_STENCIL_BUFFER_BIT);
        gl->glEnable(GL_STENCIL_TEST);
        gl->glStencilFunc(GL_ALWAYS, 1, 1);
        gl->glStencilOp(GL_KEEP, GL_INVERT, GL_INVERT);
        // Given while the modelview holds the camera only: world coordinates.
        const GLdouble above[4] = {0.0, 0.0, 1.0, -h - kClipOffset};
        const GLdouble below[4] = {0.0, 0.0, -1.0, h - kClipOffset};
        gl->glClipPlane(GL_CLIP_PLANE0, clipMode_ == 1 ? above : below);
        gl->glEnable(GL_CLIP_PLANE0);
    }

    // Push and pop rather than multiplying by the inverse: exact, and safe
    // for a matrix that cannot be inverted (a scale of 0).
    gl->glPushMatrix();
    LegacyGL::MultMatrix(gl, matrix);
    if (editing_) {
        gl->glEnable(GL_CULL_FACE);
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_ONE, GL_ONE);
    }
    gl->glEnable(GL_COLOR_MATERIAL);
    gl->glEnable(GL_LIGHTING);
    gl->glEnable(GL_NORMALIZE);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    gl->glEnableClientState(GL_VERTEX_ARRAY);
    gl->glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl->glVertexPointer(3, GL_FLOAT, 0, nullptr);
    gl->glEnableClientState(GL_NORMAL_ARRAY);
    gl->glBindBuffer(GL_ARRAY_BUFFER, normalBuffer_);
    gl->glNormalPointer(GL_FLOAT, 0, nullptr);
    gl->glDrawArrays(GL_TRIANGLES, 0, cornerCount_);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glDisableClientState(GL_NORMAL_ARRAY);
    gl->glDisableClientState(GL_VERTEX_ARRAY);

    gl->glDepthFunc(GL_LEQUAL);
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_NORMALIZE);
    gl->glDisable(GL_LIGHTING);
    gl->glDisable(GL_COLOR_MATERIAL);
    if (editing_) {
        gl->glDisable(GL_BLEND);
        gl->glDisable(GL_CULL_FACE);
    }
    gl->glPopMatrix();

    if (clipMode_ != 0) {
        gl->glDisable(GL_CLIP_PLANE0);
        gl->glStencilFunc(GL_EQUAL, 1, 1);
        gl->glStencilOp(GL_KEEP, GL_ZERO, GL_ZERO);
        if (cutFace_) {
            // An odd count of surfaces in front leaves 1: inside the cut solid.
            LegacyGL::SetColor(gl, capColor_);
            gl->glEnable(GL_DEPTH_TEST);
            gl->glBegin(GL_QUADS);
            gl->glVertex3d(kCapSideMm, 0.0, h);
            gl->glVertex3d(kCapSideMm, kCapSideMm, h);
            gl->glVertex3d(0.0, kCapSideMm, h);
            gl->glVertex3d(0.0, 0.0, h);
            gl->glEnd();
            gl->glDisable(GL_DEPTH_TEST);
        }
        gl->glDisable(GL_STENCIL_TEST);
    }
}
