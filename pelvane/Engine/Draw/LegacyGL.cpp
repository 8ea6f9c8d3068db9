/*
 * Hands the drawers the OpenGL 2.1 functions of whichever context is current, and passes Qt
 * colours and matrices on to them.
 */
#include "Engine/Draw/LegacyGL.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>

namespace LegacyGL {

QOpenGLFunctions_2_1* Current() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    // OpenGL ES has no fixed-function 2.1 interface, so it is treated as no context.
    if (!context || context->isOpenGLES()) return nullptr;
    // versionFunctions hands out functions already initialised on the context.
    return context->versionFunctions<QOpenGLFunctions_2_1>();
}

void SetColor(QOpenGLFunctions_2_1* gl, const QColor& color) {
    const GLdouble rgba[4] = {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
    gl->glColor4dv(rgba);
}

void MultMatrix(QOpenGLFunctions_2_1* gl, const QMatrix4x4& matrix) {
    gl->glMultMatrixf(matrix.constData());
}

}  // namespace LegacyGL
