#pragma once
// The scene manager's hold on its camera: it owns the look-at camera, maps
// the standard view numbers to the camera's views and keeps the angles that
// the thumbnail rendering puts back afterwards. GUI thread only.
#include <QVector3D>

#include <memory>

class BoundingBox;
class LookatFitCam;
class QWidget;

class CameraHolder {
  public:
    enum View : int { DEFAULT = 0, FRONT = 1, BACK = 2, LEFT = 3, RIGHT = 4, TOP = 5, BOTTOM = 6 };

    /// Makes the camera for the build volume, in the default view fitted to
    /// the platform, and applies it to widget.
    CameraHolder(QWidget* widget, float widthMm, float depthMm, float heightMm);
    ~CameraHolder();
    CameraHolder(const CameraHolder&) = delete;
    CameraHolder& operator=(const CameraHolder&) = delete;

    /// One of View; other numbers change nothing.
    void SetView(int view, bool fit);
    void FitToBox(const BoundingBox& box);
    void FitToPlatform();
    void UpdateProjection();
    /// Saves the drag start of the following Orbit and Pan calls.
    void BeginDrag();
    void Orbit(double a, double b);
    void Pan(double a, double b);
    void Zoom(double factor);
    void Apply(QWidget* widget);
    QVector3D GetViewDirection();

    void SaveAngles();
    void RestoreAngles();

    LookatFitCam* GetCamera() const { return camera_.get(); }

  private:
    std::unique_ptr<LookatFitCam> camera_;
    double savedPolar_ = 0.0;
    double savedAzimuth_ = 0.0;
};
