/*
 * Draws three circles around one centre as line loops, one for each axis.
 * GumballDrawImplementor::Draw supplies its position, radius and highlight, and does nothing more
 * than the base call without a usable context. The depth test is not touched here, so the rings
 * rely on the drawing before them to leave it off.
 */
#include "Engine/Draw/GumballRings.h"

#include <QColor>
#include <QOpenGLFunctions_2_1>

#include <cmath>

#include "Controller/Model/GumballDrawImplementor.h"
#include "Engine/Draw/LegacyGL.h"

namespace {
constexpr double kStepRad = 0.00872665;  // half a degree
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

void DrawGumballRings(QOpenGLFunctions_2_1* gl, const QVector3D& c, double r,
                      const QVector3D& highlight, const QMatrix4x4& matrix) {
    // Ring of an axis: the two other coordinates turn around the centre.
    const auto ring = [&](int axis) {
        gl->glBegin(GL_LINE_LOOP);
        // The steps give 720 points, the last just short of a full turn. GL_LINE_LOOP joins it to
        // the first, so no gap remains.
        for (double t = 0.0; t <= kTwoPi; t += kStepRad) {
            const double u = r * std::cos(t);
            const double v = r * std::sin(t);
            if (axis == 0) gl->glVertex3d(c.x(), c.y() + u, c.z() + v);
            if (axis == 1) gl->glVertex3d(c.x() + u, c.y(), c.z() + v);
            if (axis == 2) gl->glVertex3d(c.x() + u, c.y() + v, c.z());
        }
        gl->glEnd();
    };
    static const char* const kColors[3] = {"red", "green", "blue"};
    gl->glPushMatrix();
    LegacyGL::MultMatrix(gl, matrix);
    gl->glDisable(GL_COLOR_MATERIAL);
    gl->glDisable(GL_LIGHTING);
    for (int axis = 0; axis < 3; ++axis) {
        // The azure ring must come first: the coloured one, 3 wide, then covers its middle and
        // leaves about 1 on each side.
        if (highlight[axis] == 1.0f) {
            LegacyGL::SetColor(gl, QColor("azure"));
            gl->glLineWidth(5.0f);
            ring(axis);
        }
        LegacyGL::SetColor(gl, QColor(kColors[axis]));
        gl->glLineWidth(3.0f);
        ring(axis);
    }
    gl->glEnable(GL_COLOR_MATERIAL);
    gl->glEnable(GL_LIGHTING);
    gl->glPopMatrix();
}

void GumballDrawImplementor::Draw(const QMatrix4x4& matrix) {
    DrawImplementor::Draw(matrix);
    if (QOpenGLFunctions_2_1* gl = LegacyGL::Current())
        DrawGumballRings(gl, Position(), radius_, highlight_, matrix);
}
