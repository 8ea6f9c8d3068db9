#pragma once
// The transform of one scene object. The model matrix is always
//   Translate(position) x rotateScale x Translate(-centre) x base
// (column vectors); every rebuild emits signalMatrixUpdate, and every change
// of the rotate/scale matrix then emits signalRotAndScaleUpdate. Lengths in
// millimetres, angles in degrees. GUI thread only.
#include <QMatrix4x4>
#include <QObject>
#include <QVector3D>

class Behavior : public QObject {
    Q_OBJECT
  public:
    Behavior() = default;

    /// A parentless copy of every member; the caller owns it.
    Behavior* Clone() const;

    QVector3D GetPosition() const { return position_; }
    void SetPosition(const QVector3D& position);
    void Translate(const QVector3D& offset);

    QVector3D GetCenter() const { return center_; }
    /// Sets centre and position without rebuilding; a following rebuilding
    /// call makes the matrix consistent.
    void SetCenter(const QVector3D& center);

    QVector3D GetScale() const { return scale_; }
    /// Scales by scale / GetScale() per axis; no component may be zero.
    void SetScale(const QVector3D& scale);

    QMatrix4x4 GetRotateScaleMatrix() const { return rotateScale_; }
    /// No effect when equal to the current matrix.
    void SetRotateScaleMatrix(const QMatrix4x4& matrix);
    /// Left-multiplies the rotate/scale matrix without recording a rotation.
    void MultiplyRotateScale(const QMatrix4x4& matrix);
    /// Left-multiplies the rotate/scale matrix and records the rotation.
    void ApplyRotation(const QMatrix4x4& rotation);
    /// R = Rx(ax) x Ry(ay) x Rz(az), applied as ApplyRotation.
    void RotateByAngles(const QVector3D& anglesDeg);
    /// Removes the recorded rotations.
    void ResetRotation();
    /// Keeps only the recorded rotations; the scale becomes (1, 1, 1).
    void ResetScale();

    QMatrix4x4 GetRotationMatrix() const { return rotation_; }
    void SetRotationMatrix(const QMatrix4x4& matrix) { rotation_ = matrix; }

    void SetBaseMatrixAndUpdate(const QMatrix4x4& matrix);
    QMatrix4x4 GetBaseMatrix() const { return base_; }
    QMatrix4x4 GetModelMatrix() const { return model_; }
    /// The world point of the stored mesh's origin.
    QVector3D GetWorldOrigin() const { return model_.column(3).toVector3D(); }

  signals:
    void signalMatrixUpdate();
    void signalRotAndScaleUpdate();

  private:
    void UpdateModelMatrix();
    void RotateScaleChanged();

    QMatrix4x4 base_;
    QMatrix4x4 model_;
    QMatrix4x4 rotateScale_;
    QMatrix4x4 rotation_;
    QVector3D center_;
    QVector3D position_;
    QVector3D scale_{1.0f, 1.0f, 1.0f};
};
