/*
 * Checks which boxes DepthOcclusion hides, using a depth image that is computed here rather than
 * rendered. Window projects the corners of a square occluder to pixels, SquareDepth fills the
 * pixels between them with the square's depth, and IsHidden is then asked about boxes around it.
 * The image and the queries must use the same ProjectionView, or their positions and depths could
 * not be compared.
 */
#include "Engine/Draw/DepthOcclusion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PickTestSupport.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;
// The occluder: a square 40 mm wide at z = 10, seen straight from above.
constexpr float kPlaneZ = 10.0f;
constexpr float kHalfSide = 20.0f;

QMatrix4x4 ProjectionView() {
    const ViewState view = picktest::LookingAt({0, 0, 100}, {0, 0, 0}, kWidth, kHeight);
    return view.projection * view.modelView;
}

/// The window position and depth of a world point.
QVector3D Window(const QVector3D& world) {
    // toVector3DAffine divides by w, giving -1 to 1 across the view; the return maps that to
    // pixels and to depths from 0 to 1.
    const QVector4D clip = ProjectionView() * QVector4D(world, 1.0f);
    const QVector3D ndc = clip.toVector3DAffine();
    return QVector3D((ndc.x() + 1.0f) * 0.5f * kWidth, (ndc.y() + 1.0f) * 0.5f * kHeight,
                     (ndc.z() + 1.0f) * 0.5f);
}

/// The depth image of the square: its depth at every pixel whose centre it
/// covers, the far plane elsewhere.
std::vector<float> SquareDepth() {
    // The square is parallel to the image plane, so one corner's depth holds for all of it.
    const QVector3D lo = Window({-kHalfSide, -kHalfSide, kPlaneZ});
    const QVector3D hi = Window({kHalfSide, kHalfSide, kPlaneZ});
    std::vector<float> depth(std::size_t(kWidth) * kHeight, 1.0f);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (x + 0.5f >= lo.x() && x + 0.5f <= hi.x() && y + 0.5f >= lo.y() &&
                y + 0.5f <= hi.y())
                depth[std::size_t(y) * kWidth + x] = lo.z();
        }
    }
    return depth;
}

BoundingBox Box(const QVector3D& lo, const QVector3D& hi) {
    // The constructor is given the upper corner first; this helper lets the cases put the lower
    // one first.
    return BoundingBox(hi, lo);
}

QMatrix4x4 Moved(const QVector3D& offset) {
    QMatrix4x4 m;
    m.translate(offset);
    return m;
}

}  // namespace

TEST(DepthOcclusion, OnlyBoxesWhollyBehindTheOccluderOrOutsideTheViewAreHidden) {
    const DepthOcclusion occlusion(ProjectionView(), kWidth, kHeight, SquareDepth());
    struct Case {
        const char* name;
        BoundingBox box;
        QMatrix4x4 model;
        bool hidden;
    };
    // The eye is at z = 100, so a box's top is its nearest face. A top at z = 9 is 91 mm away and
    // the square 90 mm, so x = 19.88 appears at 19.88 * 90 / 91 = 19.66 on the square, 0.34 mm
    // inside its edge.
    const Case cases[] = {
        {"under the square", Box({-5, -5, 0}, {5, 5, 5}), {}, true},
        {"nearly as wide as the square", Box({-17, -17, 0}, {17, 17, 5}), {}, true},
        {"1 mm under the square", Box({-5, -5, 0}, {5, 5, 9}), {}, true},
        {"through the square", Box({-5, -5, 0}, {5, 5, 12}), {}, false},
        {"closer to the square than the margin", Box({-5, -5, 0}, {5, 5, 9.9999f}), {}, false},
        {"past the square's edge", Box({15, -5, 0}, {25, 5, 5}), {}, false},
        // The nearest face, 1 mm under the square, 1 and 6 pixels inside its edge.
        {"within two pixels of the edge", Box({10, -5, 5}, {19.88f, 5, 9}), {}, false},
        {"six pixels inside the edge", Box({10, -5, 5}, {18.2f, 5, 9}), {}, true},
        {"moved under the square", Box({0, 0, 0}, {4, 4, 4}), Moved({-2, -2, 0}), true},
        {"moved off the view", Box({-5, -5, 0}, {5, 5, 5}), Moved({200, 0, 0}), true},
        {"behind the eye", Box({-5, -5, 150}, {5, 5, 160}), {}, false},
        {"across the near plane", Box({-5, -5, 95}, {5, 5, 99.5f}), {}, false},
        {"empty", BoundingBox(), {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(occlusion.IsHidden(c.box, c.model), c.hidden) << c.name;
}

TEST(DepthOcclusion, WithoutDepthsOnlyBoxesOutsideTheViewAreHidden) {
    struct Case {
        const char* name;
        std::vector<float> depth;
    };
    // Zero is the nearest depth, so the ten values would hide the box if an image of the wrong
    // size were used.
    const Case cases[] = {
        {"no occluder", {}},
        {"depths of another size", std::vector<float>(10, 0.0f)},
    };
    for (const Case& c : cases) {
        const DepthOcclusion occlusion(ProjectionView(), kWidth, kHeight, c.depth);
        EXPECT_FALSE(occlusion.IsHidden(Box({-5, -5, 0}, {5, 5, 5}), {})) << c.name;
        EXPECT_TRUE(occlusion.IsHidden(Box({-5, -5, 0}, {5, 5, 5}), Moved({0, -200, 0}))) << c.name;
    }
    // With a view of no size nothing is hidden, not even the moved box that the loop above finds
    // outside the view.
    const DepthOcclusion empty(ProjectionView(), 0, 0, {});
    EXPECT_FALSE(empty.IsHidden(Box({-5, -5, 0}, {5, 5, 5}), Moved({0, -200, 0})));
}
