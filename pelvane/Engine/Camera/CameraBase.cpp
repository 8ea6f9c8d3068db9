/*
 * Builds the view matrix from eye, target and up, then publishes it with the projection through
 * ViewState and its loader. Apply recomputes the view but takes projection_ as it stands, so a
 * changed projection must be built first.
 */
#include "Engine/Camera/CameraBase.h"

#include <QWidget>

#include <algorithm>

#include "Engine/Camera/ViewState.h"

QMatrix4x4 CameraBase::GetViewMatrix() {
    const QVector3D eye = GetEyePosition();
    QMatrix4x4 view;
    view.lookAt(eye, target_, up_);
    view_ = view;
    return view_;
}

void CameraBase::Apply(QWidget* widget) {
    widget_ = widget;
    const QMatrix4x4 view = GetViewMatrix();
    // Unlike ViewSize, this size may be empty.
    const QSize size = widget_ ? widget_->size() : QSize(0, 0);
    ViewState::SetCurrent(ViewState::Make(view, projection_, size, ViewDevicePixelRatio()));
    if (const ViewState::Loader& loader = ViewState::CurrentLoader()) loader(projection_, view);
}

QSize CameraBase::ViewSize() const {
    if (!widget_) return QSize(1, 1);
    return QSize(std::max(1, widget_->width()), std::max(1, widget_->height()));
}

double CameraBase::ViewDevicePixelRatio() const {
    return widget_ ? widget_->devicePixelRatioF() : 1.0;
}
