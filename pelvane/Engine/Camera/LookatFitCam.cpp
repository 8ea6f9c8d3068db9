/*
 * Derives the eye from target, distance and two angles, and builds a perspective whose depth range
 * follows the build volume. Orbit and Pan take total offsets from the state stored by SaveState,
 * so repeated calls within one drag do not add up. Zoom and FitToBox change the distance, pass it
 * to SceneSetting and rebuild the projection, while Orbit, Pan and the unfitted views leave the
 * projection alone.
 */
#include "Engine/Camera/LookatFitCam.h"

#include <QVector4D>

#include <algorithm>
#include <cmath>

#include "Controller/Scene/SceneSetting.h"
#include "Engine/Draw/OrientationDrawImplementor.h"
#include "Engine/Model/BoundingBox.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

double DegToRad(double degrees) {
    return degrees * kPi / 180.0;
}
}  // namespace

// The initializer of maximumDistance_ reads the parameters, because that member is declared, and
// so initialized, before widthMm_. The projection stays the identity until a fit, a zoom or
// UpdateProjection.
LookatFitCam::LookatFitCam(QWidget* widget, float widthMm, float depthMm, float heightMm)
    : maximumDistance_(1.6f *
                       std::sqrt(widthMm * widthMm + depthMm * depthMm + heightMm * heightMm)),
      widthMm_(widthMm),
      depthMm_(depthMm),
      heightMm_(heightMm) {
    widget_ = widget;
    target_ = QVector3D(widthMm * 0.5f, depthMm * 0.5f, 0.0f);
}

QVector3D LookatFitCam::GetEyePosition() {
    const QVector3D offset(float(std::cos(azimuth_) * std::sin(polar_)),
                           float(std::sin(azimuth_) * std::sin(polar_)), float(std::cos(polar_)));
    // With target (100, 100, 0), distance 125, azimuth 0 and polar pi / 2 the eye is (225, 100,
    // 0).
    eye_ = target_ + float(distance_) * offset;
    return eye_;
}

QVector3D LookatFitCam::GetViewDirection() {
    return target_ - GetEyePosition();
}

void LookatFitCam::SaveState() {
    savedTarget_ = target_;
    savedDistance_ = distance_;
    savedPolar_ = polar_;
    savedAzimuth_ = azimuth_;
}

// The default azimuth of -225 degrees with a = 0 wraps to 135 degrees, the same direction. The
// polar angle is clamped instead of wrapped, so a drag stops at the pole and does not flip over
// it.
void LookatFitCam::Orbit(double a, double b) {
    azimuth_ = savedAzimuth_ + a;
    while (azimuth_ > kPi) azimuth_ -= 2.0 * kPi;
    while (azimuth_ < -kPi) azimuth_ += 2.0 * kPi;
    polar_ = savedPolar_ - b;
    // Never exactly on the vertical, where the view has no up direction.
    if (polar_ > kPi - kPolarMargin) polar_ = kPi - kPolarMargin;
    if (polar_ < kPolarMargin) polar_ = kPolarMargin;
}

void LookatFitCam::Pan(double a, double b) {
    // At distance 125 k is about 72.2, so a = 0.1 moves the target about 28.9 mm to the right and
    // b = 0.1 about 14.4 mm down.
    const double k = std::tan(DegToRad(fieldOfViewDeg_)) * std::max(1.0, distance_);
    const QVector3D dir = target_ - GetEyePosition();
    // Not zero as long as the polar angle keeps its margin; on the vertical there would be no
    // right direction.
    const QVector3D across = QVector3D::crossProduct(dir, QVector3D(0.0f, 0.0f, 1.0f));
    const QVector3D right = across.normalized();
    const QVector3D upward = QVector3D::crossProduct(across, dir).normalized();
    target_ = savedTarget_ + right * float(a * 4.0 * k) + upward * float(b * -2.0 * k);
}

// The upper limit is applied last, so it wins if a tiny volume puts it below kMinimumDistance.
double LookatFitCam::ClampDistance(double distance) const {
    return std::min(6.0 * maximumDistance_, std::max(kMinimumDistance, distance));
}

void LookatFitCam::Zoom(double factor) {
    // Restarts a running drag from here, so the next Orbit or Pan offsets count from the present
    // target and angles.
    SaveState();
    distance_ = ClampDistance(distance_ * factor);
    SceneSetting::Instance()->SetViewDistance(distance_);
    UpdateProjection();
}

double LookatFitCam::DepthMargin() const {
    const double w = widthMm_, d = depthMm_, h = heightMm_;
    return 1.5 * std::sqrt(w * w + d * d + h * h * 0.25);
}

void LookatFitCam::UpdateProjection() {
    fieldOfViewDeg_ = 30.0;
    GetEyePosition();
    const double t = DepthMargin();
    // For a 200 mm cube t is 450, so at distance 125 the near plane is held at 1 and the far plane
    // is 900.
    const float nearPlane = std::max(1.0f, float(distance_ - t));
    const float farPlane = std::max(float(2.0 * t), float(distance_ + t));
    const QSize size = ViewSize();
    projection_.setToIdentity();
    projection_.perspective(float(fieldOfViewDeg_), float(size.width()) / float(size.height()),
                            nearPlane, farPlane);
}

void LookatFitCam::FitToBox(const BoundingBox& box) {
    if (box.IsEmpty()) return;
    target_ = box.GetMin() + box.GetHalfSize();
    distance_ = maximumDistance_;
    fieldOfViewDeg_ = 30.0;
    const double t = DepthMargin();
    const QVector3D& lo = box.GetMin();
    const QVector3D& hi = box.GetMax();
    // Under perspective the box's near corners grow faster than its far ones, so one scaling by
    // distance is not exact; each step measures again from the corrected distance.
    for (int step = 0; step < 5; ++step) {
        const QSize size = ViewSize();
        const QMatrix4x4 view = GetViewMatrix();
        const QVector3D eye = eye_;
        const QVector3D n = (target_ - eye).normalized();
        // -p is the depth of the world origin along the view direction, so here the planes lie
        // around the origin, not the target.
        const double p = QVector3D::dotProduct(n, eye);
        const float nearPlane = float(std::max(1.0, -p - t));
        const float farPlane = float(std::max(2.0 * t, t - p));
        projection_.setToIdentity();
        projection_.perspective(float(fieldOfViewDeg_), float(size.width()) / float(size.height()),
                                nearPlane, farPlane);
        const QMatrix4x4 clip = projection_ * view;
        BoundingBox ndc;
        for (int corner = 0; corner < 8; ++corner) {
            // The bits of corner pick the sides: 5 is binary 101 and gives hi.x, lo.y, hi.z.
            const QVector4D point((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                                  (corner & 4) ? hi.z() : lo.z(), 1.0f);
            ndc.ExpandHomogeneous(clip * point);
        }
        const double e = std::max({std::fabs(ndc.GetMin().x()), std::fabs(ndc.GetMin().y()),
                                   std::fabs(ndc.GetMax().x()), std::fabs(ndc.GetMax().y())});
        // The distance settles where e x 1.03 is 1, with the farthest corner at about 0.97 of the
        // half view; e = 0.5 roughly halves the distance.
        distance_ = ClampDistance(e * 1.03 * distance_);
    }
    SceneSetting::Instance()->SetViewDistance(distance_);
}

void LookatFitCam::FitToPlatform() {
    const QVector3D volume(widthMm_, depthMm_, heightMm_);
    // The plate as drawn: the build volume and the marker frame around the
    // plate, whose front corner the volume's box alone leaves out of view.
    BoundingBox box(volume, QVector3D(0.0f, 0.0f, 0.0f));
    box.Merge(OrientationDrawImplementor::FrameBox(volume));
    FitToBox(box);
}

// The azimuth comes in degrees but the polar angle in radians.
void LookatFitCam::SetAngles(double azimuthDeg, double polar, bool fit) {
    azimuth_ = DegToRad(azimuthDeg);
    polar_ = polar;
    if (fit) FitToPlatform();
}

void LookatFitCam::SetDefaultView(bool fit) {
    azimuth_ = kDefaultAzimuth;
    polar_ = kDefaultPolar;
    if (fit) FitToPlatform();
}

void LookatFitCam::SetFrontView(bool fit) {
    SetAngles(90.0, kPi / 2.0, fit);
}

void LookatFitCam::SetBackView(bool fit) {
    SetAngles(-90.0, kPi / 2.0, fit);
}

void LookatFitCam::SetLeftView(bool fit) {
    SetAngles(0.0, kPi / 2.0, fit);
}

void LookatFitCam::SetRightView(bool fit) {
    SetAngles(180.0, kPi / 2.0, fit);
}

// The margin leaves the eye slightly towards -Y, which puts +Y at the top of the screen; from
// below, -Y is at the top.
void LookatFitCam::SetTopView(bool fit) {
    SetAngles(-90.0, kPolarMargin, fit);
}

void LookatFitCam::SetBottomView(bool fit) {
    SetAngles(-90.0, kPi - kPolarMargin, fit);
}
