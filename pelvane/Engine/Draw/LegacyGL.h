#pragma once
// Access to the fixed-function OpenGL of the current context. The drawers
// run inside the 3D view's paint with its compatibility context current;
// without a current context, or with one that lacks OpenGL 2.1, they get
// null and draw nothing.
#include <QColor>
#include <QMatrix4x4>

class QOpenGLFunctions_2_1;

namespace LegacyGL {
/// The 2.1 functions of the current context, initialised; null without one.
QOpenGLFunctions_2_1* Current();
/// glColor4dv of the colour's red, green, blue and alpha in 0..1.
void SetColor(QOpenGLFunctions_2_1* gl, const QColor& color);
/// Multiplies matrix onto the current matrix stack (column-major, as GL reads it).
void MultMatrix(QOpenGLFunctions_2_1* gl, const QMatrix4x4& matrix);
}  // namespace LegacyGL
