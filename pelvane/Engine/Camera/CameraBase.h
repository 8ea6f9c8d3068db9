#pragma once
// The base of the scene's camera: projection and view matrices, eye, target
// and up, the vertical field of view and the view widget whose size gives
// the aspect ratio. Works on the CPU; Apply records the matrices for picking
// and hands them to the view's GL loader (ViewState). GUI thread only.
#include <QMatrix4x4>
#include <QSize>
#include <QVector3D>

class QWidget;

class CameraBase {
  public:
    CameraBase() = default;
    virtual ~CameraBase() = default;
    CameraBase(const CameraBase&) = delete;
    CameraBase& operator=(const CameraBase&) = delete;

    /// Computes the eye from the camera's parameters and stores it.
    virtual QVector3D GetEyePosition() = 0;

    /// lookAt (eye, target, up) from identity; stored as the view and returned.
    QMatrix4x4 GetViewMatrix();
    /// Remembers widget; records projection, view matrix, the widget's size
    /// and device pixel ratio as ViewState::Current and runs the GL loader.
    void Apply(QWidget* widget);

    const QMatrix4x4& GetProjection() const { return projection_; }
    const QMatrix4x4& GetView() const { return view_; }
    QVector3D GetEye() const { return eye_; }
    QVector3D GetTarget() const { return target_; }
    QVector3D GetUp() const { return up_; }
    double GetFieldOfView() const { return fieldOfViewDeg_; }
    QWidget* GetWidget() const { return widget_; }
    /// The widget's logical size with each side at least 1, so that a
    /// zero-size (or missing) widget never gives an infinite aspect ratio.
    QSize ViewSize() const;
    double ViewDevicePixelRatio() const;

  protected:
    QMatrix4x4 projection_;
    QMatrix4x4 view_;
    QVector3D eye_;
    QVector3D target_;
    QVector3D up_{0.0f, 0.0f, 1.0f};
    double fieldOfViewDeg_ = 30.0;
    QWidget* widget_ = nullptr;
};
