/*
 * Draws a box as twelve line segments with fixed-function OpenGL. Draw passes the stored box,
 * colour and line width to the static DrawWireBox, which ModelDrawImplementor also calls with its
 * own box for a selected model. DrawWireBox needs a current context and returns with lighting and
 * colour material on and the depth test off, whatever they were before.
 */
#include "Engine/Draw/CubeDrawImplementor.h"

#include <QOpenGLFunctions_2_1>

#include "Engine/Draw/LegacyGL.h"

CubeDrawImplementor::CubeDrawImplementor() {
    SetColor(QColor("yellow"));
}

void CubeDrawImplementor::Draw(const QMatrix4x4& matrix) {
    DrawImplementor::Draw(matrix);
    if (QOpenGLFunctions_2_1* gl = LegacyGL::Current())
        DrawWireBox(gl, box_, Color(), lineWidth_, matrix);
}

void CubeDrawImplementor::DrawWireBox(QOpenGLFunctions_2_1* gl, const BoundingBox& box,
                                      const QColor& color, int lineWidth,
                                      const QMatrix4x4& matrix) {
    if (box.IsEmpty()) return;
    const QVector3D lo = box.GetMin();
    const QVector3D hi = box.GetMax();
    // Corner i takes x, y, z from hi where bit 0, 1, 2 of i is set.
    const auto corner = [&](int i) {
        return QVector3D(i & 1 ? hi.x() : lo.x(), i & 2 ? hi.y() : lo.y(), i & 4 ? hi.z() : lo.z());
    };
    // The two corner numbers of an edge differ in one bit, so one coordinate changes along it: {1,
    // 3} runs along y at x = hi, z = lo.
    static const int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                      {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    gl->glPushMatrix();
    LegacyGL::MultMatrix(gl, matrix);
    gl->glDisable(GL_COLOR_MATERIAL);
    gl->glDisable(GL_LIGHTING);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glLineWidth(GLfloat(lineWidth));
    gl->glColor4f(GLfloat(color.redF()), GLfloat(color.greenF()), GLfloat(color.blueF()),
                  GLfloat(color.alphaF()));
    gl->glBegin(GL_LINES);
    for (const auto& edge : kEdges) {
        for (int end : edge) {
            const QVector3D p = corner(end);
            gl->glVertex3f(p.x(), p.y(), p.z());
        }
    }
    gl->glEnd();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_COLOR_MATERIAL);
    gl->glEnable(GL_LIGHTING);
    gl->glPopMatrix();
}
