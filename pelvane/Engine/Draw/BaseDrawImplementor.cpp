/*
 * Draws the build plate as a filled quad inside the margin, then a line grid across the full plate
 * size. The fill is moved by the given matrix, while the grid is drawn after the pop and follows
 * only the caller's modelview and the height from Position. Drawing ends with depth testing off
 * and with lighting and colour material on.
 */
#include "Engine/Draw/BaseDrawImplementor.h"

#include <QOpenGLFunctions_2_1>

#include "Engine/Draw/LegacyGL.h"
#include "Setting/EditorSetting.h"

namespace {
// The grid lies just below the plate's top so that it never hides models.
constexpr float kGridDropMm = 0.001f;
}  // namespace

BaseDrawImplementor::BaseDrawImplementor(const QSizeF& margin, const QVector3D& plateSize,
                                         const QColor& fill, const QColor& grid)
    : plateSize_(plateSize), fillColor_(fill), gridColor_(grid) {
    const float mx = float(margin.width());
    const float my = float(margin.height());
    // The corners run around the edge, as GL_QUADS needs; a crosswise order would fold the quad.
    corners_[0] = QVector3D(mx, my, 0.0f);
    corners_[1] = QVector3D(mx, plateSize.y() - my, 0.0f);
    corners_[2] = QVector3D(plateSize.x() - mx, plateSize.y() - my, 0.0f);
    corners_[3] = QVector3D(plateSize.x() - mx, my, 0.0f);
    SetColor(fill);
}

double BaseDrawImplementor::GridStepMm() {
    return EditorSetting::Instance()->GetUnits() == EditorSetting::INCH ? 25.4 : 10.0;
}

// The strict comparison drops a line on the far edge: 200 mm at 10 mm gives 19 lines, 10 to 190,
// and at 25.4 mm gives 7, the last at 177.8. A step of 0 or less returns no lines, as the division
// would have no usable result.
QVector<double> BaseDrawImplementor::GridLines(double sideMm, double stepMm) {
    QVector<double> lines;
    if (stepMm <= 0.0) return lines;
    for (int i = 1; i < sideMm / stepMm; ++i) lines.append(i * stepMm);
    return lines;
}

void BaseDrawImplementor::Draw(const QMatrix4x4& matrix) {
    DrawImplementor::Draw(matrix);
    QOpenGLFunctions_2_1* gl = LegacyGL::Current();
    if (!gl) return;
    const float z = Position().z();
    gl->glPushMatrix();
    LegacyGL::MultMatrix(gl, matrix);
    gl->glDisable(GL_COLOR_MATERIAL);
    gl->glDisable(GL_LIGHTING);
    LegacyGL::SetColor(gl, fillColor_);
    gl->glBegin(GL_QUADS);
    gl->glNormal3f(normal_.x(), normal_.y(), normal_.z());
    for (const QVector3D& c : corners_) gl->glVertex3f(c.x(), c.y(), c.z() + z);
    gl->glEnd();
    gl->glEnable(GL_COLOR_MATERIAL);
    gl->glEnable(GL_LIGHTING);
    gl->glPopMatrix();

    // The state is set again because the fill has just switched lighting and colour material back
    // on.
    gl->glDisable(GL_COLOR_MATERIAL);
    gl->glDisable(GL_LIGHTING);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glLineWidth(1.0f);
    LegacyGL::SetColor(gl, gridColor_);
    const double step = GridStepMm();
    const float gz = z - kGridDropMm;
    const float w = plateSize_.x();
    const float d = plateSize_.y();
    gl->glBegin(GL_LINES);
    for (double x : GridLines(w, step)) {
        gl->glVertex3f(float(x), 0.0f, gz);
        gl->glVertex3f(float(x), d, gz);
    }
    for (double y : GridLines(d, step)) {
        gl->glVertex3f(0.0f, float(y), gz);
        gl->glVertex3f(w, float(y), gz);
    }
    gl->glEnd();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_COLOR_MATERIAL);
    gl->glEnable(GL_LIGHTING);
}
