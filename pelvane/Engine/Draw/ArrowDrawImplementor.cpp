/*
 * Draws the arrow in immediate mode as a cone side, a shaft side and a disc closing the shaft's
 * foot, all under the given matrix. Without a current GL context only the base class's Draw runs.
 * It ends with depth testing off and lighting on, whatever they were before.
 */
#include "Engine/Draw/ArrowDrawImplementor.h"

#include <QOpenGLFunctions_2_1>
#include <QtMath>

#include "Engine/Draw/LegacyGL.h"

namespace {
// 0 to 390 degrees: the strips close over themselves.
constexpr int kSteps = 27;
constexpr double kStepDeg = 15.0;
constexpr double kShaftRadius = 0.3;
}  // namespace

void ArrowDrawImplementor::Draw(const QMatrix4x4& matrix) {
    DrawImplementor::Draw(matrix);
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (!gl) return;
    gl->glPushMatrix();
    LegacyGL::MultMatrix(gl, matrix);
    gl->glDisable(GL_LIGHTING);
    gl->glEnable(GL_DEPTH_TEST);
    LegacyGL::SetColor(gl, Color());
    const auto angle = [](int i) { return qDegreesToRadians(i * kStepDeg); };
    gl->glBegin(GL_QUAD_STRIP);
    // Steps 24 to 26 (360, 375 and 390 degrees) repeat the first three rim points. The apex is
    // repeated for each rim point, so every quad collapses to a triangle.
    for (int i = 0; i < kSteps; ++i) {
        gl->glVertex3d(0.0, 0.0, 4.0);
        gl->glVertex3d(std::sin(angle(i)), std::cos(angle(i)), 2.0);
    }
    gl->glEnd();
    gl->glBegin(GL_QUAD_STRIP);
    for (int i = 0; i < kSteps; ++i) {
        const double x = kShaftRadius * std::sin(angle(i));
        const double y = kShaftRadius * std::cos(angle(i));
        gl->glVertex3d(x, y, 2.0);
        gl->glVertex3d(x, y, 0.0);
    }
    gl->glEnd();
    gl->glBegin(GL_TRIANGLE_FAN);
    gl->glVertex3d(0.0, 0.0, 0.0);
    for (int i = 0; i < kSteps; ++i)
        gl->glVertex3d(kShaftRadius * std::sin(angle(i)), kShaftRadius * std::cos(angle(i)), 0.0);
    gl->glEnd();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_LIGHTING);
    gl->glPopMatrix();
}
