#pragma once
// The CPU-side copy of what the last draw pass loaded into OpenGL: the
// model-view and projection matrices, the viewport in device pixels and the
// device pixel ratio of the view. The camera records it when it is applied
// and ray picking reads it, so both work without a GL context. GUI thread
// only.
#include <QMatrix4x4>
#include <QSize>

#include <array>
#include <functional>

struct ViewState {
    QMatrix4x4 modelView;
    QMatrix4x4 projection;
    /// x, y, width, height in device pixels, as glViewport takes them.
    std::array<int, 4> viewport{0, 0, 0, 0};
    double devicePixelRatio = 1.0;

    /// The state of a view of logicalSize at ratio: viewport (0, 0, width x
    /// ratio, height x ratio) rounded; a ratio that is not positive counts as 1.
    static ViewState Make(const QMatrix4x4& modelView, const QMatrix4x4& projection,
                          const QSize& logicalSize, double devicePixelRatio);

    /// The state of the last camera applied; identity matrices and an empty
    /// viewport before the first.
    static const ViewState& Current();
    static void SetCurrent(const ViewState& state);

    /// Puts the matrices into the fixed-function pipeline; the 3D view sets
    /// one while its GL context is current. Null (the default) loads nothing.
    using Loader = std::function<void(const QMatrix4x4& projection, const QMatrix4x4& modelView)>;
    static void SetLoader(Loader loader);
    static const Loader& CurrentLoader();
};
