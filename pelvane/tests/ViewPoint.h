#pragma once
// Where a world point shows in the 3D view, for tests and benchmarks that
// click on the scene.
#include <QPointF>
#include <QVector3D>
#include <QVector4D>

#include "Engine/Camera/ViewState.h"

namespace pelvane_test {

/// The widget position of the world point in the camera of the last frame
/// drawn.
inline QPointF ViewPoint(const QVector3D& world) {
    const ViewState& state = ViewState::Current();
    const QVector4D clip = state.projection * state.modelView * QVector4D(world, 1.0f);
    const float w = float(state.viewport[2] / state.devicePixelRatio);
    const float h = float(state.viewport[3] / state.devicePixelRatio);
    return QPointF((clip.x() / clip.w() + 1.0f) * 0.5f * w,
                   (1.0f - clip.y() / clip.w()) * 0.5f * h);
}

}  // namespace pelvane_test
