/*
 * Keeps an object's placement as separate parts and rebuilds the model matrix from them. Position
 * changes end in UpdateModelMatrix; rotation and scale changes end in RotateScaleChanged, which
 * adds a second signal. rotateScale_ holds rotations and scalings combined, while rotation_
 * records rotations alone for the two resets to use.
 */
#include "Engine/Model/Behavior.h"

namespace {
bool SameMatrix(const QMatrix4x4& a, const QMatrix4x4& b) {
    const float* x = a.constData();
    const float* y = b.constData();
    for (int i = 0; i < 16; ++i) {
        if (x[i] != y[i]) return false;
    }
    return true;
}
}  // namespace

Behavior* Behavior::Clone() const {
    // Members are assigned directly, model_ included, so copying emits no signal.
    auto* copy = new Behavior;
    copy->base_ = base_;
    copy->model_ = model_;
    copy->rotateScale_ = rotateScale_;
    copy->rotation_ = rotation_;
    copy->center_ = center_;
    copy->position_ = position_;
    copy->scale_ = scale_;
    return copy;
}

void Behavior::SetPosition(const QVector3D& position) {
    position_ = position;
    UpdateModelMatrix();
}

void Behavior::Translate(const QVector3D& offset) {
    position_ += offset;
    UpdateModelMatrix();
}

void Behavior::SetCenter(const QVector3D& center) {
    // With position equal to centre, the next rebuild leaves the centre point where base_ puts it.
    center_ = center;
    position_ = center;
}

void Behavior::SetScale(const QVector3D& scale) {
    // Only the change is applied: going from 2 to 3 on an axis multiplies by 1.5.
    const QVector3D factor = scale / scale_;
    QMatrix4x4 scaling;
    scaling.scale(factor);
    rotateScale_ = scaling * rotateScale_;
    scale_ = scale;
    RotateScaleChanged();
}

void Behavior::SetRotateScaleMatrix(const QMatrix4x4& matrix) {
    if (SameMatrix(matrix, rotateScale_)) return;
    rotateScale_ = matrix;
    RotateScaleChanged();
}

void Behavior::MultiplyRotateScale(const QMatrix4x4& matrix) {
    rotateScale_ = matrix * rotateScale_;
    RotateScaleChanged();
}

void Behavior::ApplyRotation(const QMatrix4x4& rotation) {
    rotateScale_ = rotation * rotateScale_;
    RotateScaleChanged();
    rotation_ = rotation * rotation_;
}

void Behavior::RotateByAngles(const QVector3D& anglesDeg) {
    QMatrix4x4 r;
    // Each rotate multiplies on the right, so a vertex turns about Z first and X last.
    r.rotate(anglesDeg.x(), 1.0f, 0.0f, 0.0f);
    r.rotate(anglesDeg.y(), 0.0f, 1.0f, 0.0f);
    r.rotate(anglesDeg.z(), 0.0f, 0.0f, 1.0f);
    ApplyRotation(r);
}

void Behavior::ResetRotation() {
    rotateScale_ = rotation_.inverted() * rotateScale_;
    RotateScaleChanged();
    rotation_ = QMatrix4x4();
}

void Behavior::ResetScale() {
    if (!SameMatrix(rotateScale_, rotation_)) {
        rotateScale_ = rotation_;
        RotateScaleChanged();
    }
    scale_ = QVector3D(1.0f, 1.0f, 1.0f);
}

void Behavior::SetBaseMatrixAndUpdate(const QMatrix4x4& matrix) {
    base_ = matrix;
    UpdateModelMatrix();
}

void Behavior::UpdateModelMatrix() {
    QMatrix4x4 toOrigin;
    toOrigin.translate(-center_);
    QMatrix4x4 toPosition;
    toPosition.translate(position_);
    // With centre x = 10, position x = 50 and a scale of 2, a base point at x = 12 goes to 2, then
    // 4, then 54.
    model_ = toPosition * (rotateScale_ * (toOrigin * base_));
    emit signalMatrixUpdate();
}

void Behavior::RotateScaleChanged() {
    UpdateModelMatrix();
    emit signalRotAndScaleUpdate();
}
