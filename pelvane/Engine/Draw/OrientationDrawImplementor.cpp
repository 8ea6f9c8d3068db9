/*
 * Draws a notched outline around the build plate. FramePath computes the points, FrameBox bounds
 * them and Draw joins them, so a change of shape reaches both. Draw gives the matrix to the base
 * class only and places its vertices under the modelview already set. It leaves the line width at
 * 1 and the depth test off.
 */
#include "Engine/Draw/OrientationDrawImplementor.h"

#include <QOpenGLFunctions_2_1>

#include "Engine/Draw/LegacyGL.h"

OrientationDrawImplementor::OrientationDrawImplementor(const QVector3D& plateSize,
                                                       const QColor& color)
    : plateSize_(plateSize) {
    SetColor(color);
}

std::array<QPointF, 8> OrientationDrawImplementor::FramePath(float widthMm, float depthMm) {
    // For a plate of 100 x 80 the notch runs (47, 82), (50, 85), (53, 82).
    const float w = widthMm;
    const float d = depthMm;
    return {{{-2, -2},
             {-2, d + 2},
             {w / 2 - 3, d + 2},
             {w / 2, d + 5},
             {w / 2 + 3, d + 2},
             {w + 2, d + 2},
             {w + 2, -2},
             {-2, -2}}};
}

BoundingBox OrientationDrawImplementor::FrameBox(const QVector3D& plateSize) {
    BoundingBox box;
    for (const QPointF& p : FramePath(plateSize.x(), plateSize.y()))
        box.Expand(QVector3D(float(p.x()), float(p.y()), float(kFrameZMm)));
    return box;
}

void OrientationDrawImplementor::Draw(const QMatrix4x4& matrix) {
    DrawImplementor::Draw(matrix);
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (!gl) return;
    const std::array<QPointF, 8> path = FramePath(plateSize_.x(), plateSize_.y());
    gl->glDisable(GL_COLOR_MATERIAL);
    gl->glDisable(GL_LIGHTING);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glLineWidth(2.0f);
    LegacyGL::SetColor(gl, Color());
    gl->glBegin(GL_LINES);
    // GL_LINES takes separate pairs, so inner points are sent twice. Eight points make seven
    // segments, and the repeated first point closes the frame.
    for (int i = 0; i < 7; ++i) {
        gl->glVertex3d(path[i].x(), path[i].y(), kFrameZMm);
        gl->glVertex3d(path[i + 1].x(), path[i + 1].y(), kFrameZMm);
    }
    gl->glEnd();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glLineWidth(1.0f);
    gl->glEnable(GL_COLOR_MATERIAL);
    gl->glEnable(GL_LIGHTING);
}
