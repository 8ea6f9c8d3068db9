/*
 * Passes view, fit, drag and zoom requests on to the one look-at camera owned here. These calls do
 * not publish the matrices; a following Apply records them and runs the loader. BeginDrag has to
 * come before a run of Orbit and Pan calls, since both measure from the saved state.
 */
#include "Engine/Camera/CameraHolder.h"

#include "Engine/Camera/LookatFitCam.h"
#include "Engine/Model/BoundingBox.h"

CameraHolder::CameraHolder(QWidget* widget, float widthMm, float depthMm, float heightMm)
    : camera_(std::make_unique<LookatFitCam>(widget, widthMm, depthMm, heightMm)) {
    // Fitting builds the projection, so it has to precede Apply, which publishes whatever
    // projection the camera holds.
    camera_->SetDefaultView(true);
    camera_->Apply(widget);
}

// Defined here because the unique_ptr can delete LookatFitCam only where its full type is known.
CameraHolder::~CameraHolder() = default;

void CameraHolder::SetView(int view, bool fit) {
    if (!camera_) return;
    switch (view) {
        case DEFAULT:
            camera_->SetDefaultView(fit);
            break;
        case FRONT:
            camera_->SetFrontView(fit);
            break;
        case BACK:
            camera_->SetBackView(fit);
            break;
        case LEFT:
            camera_->SetLeftView(fit);
            break;
        case RIGHT:
            camera_->SetRightView(fit);
            break;
        case TOP:
            camera_->SetTopView(fit);
            break;
        case BOTTOM:
            camera_->SetBottomView(fit);
            break;
        default:
            break;
    }
}

void CameraHolder::FitToBox(const BoundingBox& box) {
    if (camera_) camera_->FitToBox(box);
}

void CameraHolder::FitToPlatform() {
    if (camera_) camera_->FitToPlatform();
}

void CameraHolder::UpdateProjection() {
    if (camera_) camera_->UpdateProjection();
}

void CameraHolder::BeginDrag() {
    if (camera_) camera_->SaveState();
}

void CameraHolder::Orbit(double a, double b) {
    if (camera_) camera_->Orbit(a, b);
}

void CameraHolder::Pan(double a, double b) {
    if (camera_) camera_->Pan(a, b);
}

void CameraHolder::Zoom(double factor) {
    if (camera_) camera_->Zoom(factor);
}

void CameraHolder::Apply(QWidget* widget) {
    if (camera_) camera_->Apply(widget);
}

QVector3D CameraHolder::GetViewDirection() {
    return camera_ ? camera_->GetViewDirection() : QVector3D();
}

void CameraHolder::SaveAngles() {
    if (!camera_) return;
    savedPolar_ = camera_->GetPolar();
    savedAzimuth_ = camera_->GetAzimuth();
}

// Needs an earlier SaveAngles, as the saved angles start at 0; target, distance and projection are
// not put back.
void CameraHolder::RestoreAngles() {
    if (!camera_) return;
    camera_->SetPolar(savedPolar_);
    camera_->SetAzimuth(savedAzimuth_);
}
