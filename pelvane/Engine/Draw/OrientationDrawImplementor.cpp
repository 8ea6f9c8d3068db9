#include "Engine/Draw/OrientationDrawImplementor.h"

#include <QOpenGLFunctions_2_1>

#include "Engine/Draw/LegacyGL.h"

OrientationDrawImplementor::OrientationDrawImplementor(const QVector3D& plateSize,
                                                       const QColor& color)
    : plateSize_(plateSize) {
    SetColor(color);
}

void OrientationDrawImplementor::Draw(const QMatrix4x4& matrix) {
    DrawImplementor::Draw(matrix);
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (!gl) return;
    const float w = plateSize_.x();
    const float d = plateSize_.y();
    const QPointF path[8] = {{-2, -2},           {-2, d + 2},    {w / 2 - 3, d + 2}, {w / 2, d + 5},
                             {w / 2 + 3, d + 2}, {w + 2, d + 2}, {w + 2, -2},        {-2, -2}};
    gl->glDisable(GL_COLOR_MATERIAL);
    gl->glDisable(GL_LIGHTING);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glLineWidth(2.0f);
    LegacyGL::SetColor(gl, Color());
    gl->glBegin(GL_LINES);
    for (int i = 0; i < 7; ++i) {
        gl->glVertex3d(path[i].x(), path[i].y(), -2.0);
        gl->glVertex3d(path[i + 1].x(), path[i + 1].y(), -2.0);
    }
    gl->glEnd();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glLineWidth(1.0f);
    gl->glEnable(GL_COLOR_MATERIAL);
    gl->glEnable(GL_LIGHTING);
}
