#pragma once
// The scene's look-at camera: it circles its target on a sphere given by an
// azimuth around Z (from +X towards +Y), a polar angle from +Z and a
// distance, with a 30 degree perspective. Dragging orbits and pans from the
// state saved at the press; zooming and fitting keep the distance within
// [10, 6 x maximum distance]. Millimetres, angles in radians, Z up.
#include <QVector3D>

#include "Engine/Camera/CameraBase.h"

class BoundingBox;

class LookatFitCam : public CameraBase {
  public:
    static constexpr double kDefaultAzimuth = -3.9269908169872414;  // -225 degrees
    static constexpr double kDefaultPolar = 1.2566370614359172;     // 72 degrees
    static constexpr double kMinimumDistance = 10.0;
    /// The polar angle kept away from 0 and pi so that the view direction
    /// never lines up with the up vector.
    static constexpr double kPolarMargin = 0.00001;

    /// Looks at the platform centre (width / 2, depth / 2, 0) from distance 125.
    LookatFitCam(QWidget* widget, float widthMm, float depthMm, float heightMm);

    /// target + distance x (cos az sin po, sin az sin po, cos po); stored as the eye.
    QVector3D GetEyePosition() override;
    /// Target minus eye.
    QVector3D GetViewDirection();

    /// Saves target, distance and angles as the start of a drag.
    void SaveState();
    /// Angle offsets from the drag start; azimuth wrapped into [-pi, pi],
    /// polar kept within (0, pi).
    void Orbit(double a, double b);
    /// Fractions of the view from the drag start; only the target moves.
    void Pan(double a, double b);
    /// Scales the distance from its present value within the limits and
    /// rebuilds the projection.
    void Zoom(double factor);
    void UpdateProjection();
    /// Aims at the box's centre and moves in or out until the box nearly
    /// fills 1 / 1.03 of the view. An empty box leaves the camera as it is.
    void FitToBox(const BoundingBox& box);
    /// FitToBox of the plate as drawn: (0, 0, 0) to (width, depth, height)
    /// with the marker frame around the plate.
    void FitToPlatform();

    void SetDefaultView(bool fit);
    void SetFrontView(bool fit);
    void SetBackView(bool fit);
    void SetLeftView(bool fit);
    void SetRightView(bool fit);
    void SetTopView(bool fit);
    void SetBottomView(bool fit);

    double GetPolar() const { return polar_; }
    void SetPolar(double polar) { polar_ = polar; }
    double GetAzimuth() const { return azimuth_; }
    void SetAzimuth(double azimuth) { azimuth_ = azimuth; }
    double GetDistance() const { return distance_; }
    double GetMaximumDistance() const { return maximumDistance_; }

  private:
    void SetAngles(double azimuthDeg, double polar, bool fit);
    /// 1.5 x the half-height diagonal of the build volume.
    double DepthMargin() const;
    double ClampDistance(double distance) const;

    double distance_ = 125.0;
    double maximumDistance_;
    double savedDistance_ = 0.0;
    double azimuth_ = kDefaultAzimuth;
    double polar_ = kDefaultPolar;
    double savedPolar_ = 0.0;
    double savedAzimuth_ = 0.0;
    QVector3D savedTarget_;
    float widthMm_;
    float depthMm_;
    float heightMm_;
};
