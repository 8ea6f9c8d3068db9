/*
 * Paints a full-viewport quad by setting projection and modelview to the identity, so that corners
 * at -1 and 1 are the viewport's edges. Only the projection is restored, so the scene's modelview
 * must be loaded after this.
 */
#include "Engine/Draw/BackgroundDrawImplementor.h"

#include <QOpenGLFunctions_2_1>

#include "Engine/Draw/LegacyGL.h"

void BackgroundDrawImplementor::Draw(const QMatrix4x4& matrix) {
    DrawImplementor::Draw(matrix);
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (!gl) return;
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPushMatrix();
    gl->glLoadIdentity();
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    gl->glDisable(GL_LIGHTING);
    gl->glBegin(GL_QUADS);
    LegacyGL::SetColor(gl, BottomColor());
    gl->glVertex2f(-1.0f, -1.0f);
    gl->glVertex2f(1.0f, -1.0f);
    // The colour changes between vertices, and smooth shading blends it upwards.
    LegacyGL::SetColor(gl, TopColor());
    gl->glVertex2f(1.0f, 1.0f);
    gl->glVertex2f(-1.0f, 1.0f);
    gl->glEnd();
    gl->glMatrixMode(GL_PROJECTION);
    gl->glPopMatrix();
    gl->glMatrixMode(GL_MODELVIEW);
}
