#pragma once
// The gumball's three rings about the X, Y and Z axes through centre, in
// red, green and blue, each a line loop in half-degree steps; a ring whose
// highlight component is 1.0 gets a wider azure ring beneath it. Drawn
// without the depth test, so the rings are always visible. Leaves the line
// width at 3 and lighting and colour material on.
#include <QMatrix4x4>
#include <QVector3D>

class QOpenGLFunctions_2_1;

void DrawGumballRings(QOpenGLFunctions_2_1* gl, const QVector3D& centre, double radius,
                      const QVector3D& highlight, const QMatrix4x4& matrix);
