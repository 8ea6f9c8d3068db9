/*
 * Draws a blended quad and then its opaque grey outline. The constructor copies the corners and
 * derives the normal; Draw takes x and y from the corners but z from Position(), so the sheet
 * changes height without new corners.
 */
#include "Engine/Draw/RectangleDrawImplementor.h"

#include <QOpenGLFunctions_2_1>

#include "Engine/Draw/LegacyGL.h"

RectangleDrawImplementor::RectangleDrawImplementor(const QVector3D (&corners)[4]) {
    for (int i = 0; i < 4; ++i) corners_[i] = corners[i];
    // Corners (0, 0), (1, 0), (1, 1) give (-1, 0, 0) x (0, 1, 0) = (0, 0, -1): an anticlockwise
    // order seen from above makes the normal point down.
    normal_ =
        QVector3D::crossProduct(corners_[0] - corners_[1], corners_[2] - corners_[1]).normalized();
}

void RectangleDrawImplementor::Draw(const QMatrix4x4& matrix) {
    DrawImplementor::Draw(matrix);
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (!gl) return;
    const float z = Position().z();
    gl->glPushMatrix();
    LegacyGL::MultMatrix(gl, matrix);
    gl->glEnable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    LegacyGL::SetColor(gl, Color());
    gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl->glBegin(GL_QUADS);
    gl->glNormal3f(normal_.x(), normal_.y(), normal_.z());
    for (const QVector3D& c : corners_) gl->glVertex3f(c.x(), c.y(), z);
    gl->glEnd();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glLineWidth(1.0f);
    gl->glColor4ub(112, 112, 112, 255);
    gl->glBegin(GL_LINES);
    for (int i = 0; i < 4; ++i) {
        const QVector3D& a = corners_[i];
        // The remainder joins corner 3 back to corner 0.
        const QVector3D& b = corners_[(i + 1) % 4];
        gl->glVertex3f(a.x(), a.y(), z);
        gl->glVertex3f(b.x(), b.y(), z);
    }
    gl->glEnd();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glPopMatrix();
}
