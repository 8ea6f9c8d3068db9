/*
 * Keeps one shared view state and one shared loader in function-local statics, which are built on
 * first use and so do not depend on the start-up order of other files. SetCurrent overwrites the
 * object that Current refers to, so a caller that needs the old state must copy it.
 */
#include "Engine/Camera/ViewState.h"

#include <algorithm>
#include <cmath>

namespace {
ViewState& CurrentState() {
    static ViewState state;
    return state;
}

ViewState::Loader& CurrentLoaderSlot() {
    static ViewState::Loader loader;
    return loader;
}
}  // namespace

ViewState ViewState::Make(const QMatrix4x4& modelView, const QMatrix4x4& projection,
                          const QSize& logicalSize, double devicePixelRatio) {
    ViewState state;
    state.modelView = modelView;
    state.projection = projection;
    state.devicePixelRatio =
        std::isfinite(devicePixelRatio) && devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    // A 801 x 600 view at ratio 1.25 gives 1001 x 750; negative sides, as in a default QSize,
    // count as 0.
    state.viewport = {0, 0,
                      int(std::lround(std::max(0, logicalSize.width()) * state.devicePixelRatio)),
                      int(std::lround(std::max(0, logicalSize.height()) * state.devicePixelRatio))};
    return state;
}

const ViewState& ViewState::Current() {
    return CurrentState();
}

void ViewState::SetCurrent(const ViewState& state) {
    CurrentState() = state;
}

void ViewState::SetLoader(Loader loader) {
    CurrentLoaderSlot() = std::move(loader);
}

// May be empty, and calling an empty std::function throws, so test it first.
const ViewState::Loader& ViewState::CurrentLoader() {
    return CurrentLoaderSlot();
}
