/*
 * Checks the orbit camera, the holder that selects its standard views, and the view state that
 * rays are cast from. The camera keeps a target, a distance and two angles; zooming, orbiting,
 * panning and fitting change these, and the projection and view matrices follow from them.
 * Applying the camera publishes its matrices and the viewport as the current ViewState, which
 * MakeRay reads to turn a mouse position into a ray. SceneSetting and the current ViewState are
 * shared by the whole process, so they carry over from one test to the next.
 */
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

#include "Controller/Scene/SceneSetting.h"
#include "Engine/Camera/CameraHolder.h"
#include "Engine/Camera/LookatFitCam.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Model/BoundingBox.h"
#include "Engine/Raycasting/RaycastingBase.h"
#include "PickTestSupport.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

double Deg(double degrees) {
    return degrees * kPi / 180.0;
}

// Each test gets its own widget of 800 x 600. It is never shown; the cameras need it for its size.
struct CameraFixture : testing::Test {
    QWidget widget;
    void SetUp() override { widget.resize(800, 600); }
};

// The largest |x| or |y| of the box's corners in normalised device
// coordinates of the camera's present matrices.
double NdcExtent(LookatFitCam& camera, const BoundingBox& box) {
    const QMatrix4x4 clip = camera.GetProjection() * camera.GetViewMatrix();
    double e = 0.0;
    // The three bits of the counter choose the larger or smaller side per axis: corner 5 (binary
    // 101) is the largest x, the smallest y and the largest z.
    for (int corner = 0; corner < 8; ++corner) {
        const QVector3D p((corner & 1) ? box.GetMax().x() : box.GetMin().x(),
                          (corner & 2) ? box.GetMax().y() : box.GetMin().y(),
                          (corner & 4) ? box.GetMax().z() : box.GetMin().z());
        // The affine conversion divides by w, which turns clip coordinates into normalised ones,
        // where the view's edges lie at -1 and 1.
        const QVector3D ndc = (clip * QVector4D(p, 1.0f)).toVector3DAffine();
        e = std::max({e, double(std::fabs(ndc.x())), double(std::fabs(ndc.y()))});
    }
    return e;
}
}  // namespace

using CameraSetup = CameraFixture;

TEST_F(CameraSetup, NewCameraLooksAtThePlatformCentreWithItsDistanceLimit) {
    struct Case {
        float w, d, h;
        QVector3D target;
        double maximum;
    };
    // The limit is 1.6 times the diagonal of the build volume: for 64 x 40 x 120 the diagonal is
    // 141.76, which gives 226.8166. The target is the middle of the plate at height 0, not the
    // middle of the volume.
    const Case cases[] = {
        {64, 40, 120, {32, 20, 0}, 226.8166},
        {128, 128, 200, {64, 64, 0}, 1.6 * std::sqrt(128.0 * 128 + 128 * 128 + 200 * 200)},
    };
    for (const Case& c : cases) {
        LookatFitCam camera(&widget, c.w, c.d, c.h);
        EXPECT_EQ(camera.GetTarget(), c.target);
        EXPECT_NEAR(camera.GetMaximumDistance(), c.maximum, 1e-3);
        EXPECT_EQ(camera.GetDistance(), 125.0);
        // This is -225 degrees, kept as it stands and not wrapped to 135. The polar angle is 72
        // degrees, measured from the upward Z axis.
        EXPECT_EQ(camera.GetAzimuth(), -3.9269908169872414);
        EXPECT_EQ(camera.GetPolar(), 1.2566370614359172);
        const QVector3D eye = camera.GetEyePosition();
        EXPECT_NEAR((eye - c.target).length(), 125.0, 1e-3);
        // Default view: above, towards -X and +Y.
        EXPECT_LT(eye.x(), c.target.x());
        EXPECT_GT(eye.y(), c.target.y());
        EXPECT_GT(eye.z(), 0.0f);
    }
}

TEST_F(CameraSetup, ZoomKeepsTheDistanceWithinItsLimitsAndStoresIt) {
    struct Case {
        double first, second, expected;
    };
    // From 125: 0.12 gives 15, 8 gives 1000; 6 x 226.8166 = 1360.9.
    const Case cases[] = {
        {0.12, 0.5, 10.0}, {8.0, 10.0, 1360.9}, {0.9, 1.1, 123.75}, {1.0, 0.0, 10.0}};
    // Both factors multiply the distance, which is limited to 10 at the bottom and six times the
    // maximum distance at the top. 125 x 0.12 x 0.5 is 7.5 and becomes 10; a factor of 0 also ends
    // at 10.
    for (const Case& c : cases) {
        LookatFitCam camera(&widget, 64, 40, 120);
        camera.Zoom(c.first);
        camera.Zoom(c.second);
        EXPECT_NEAR(camera.GetDistance(), c.expected, 0.05) << c.first << " " << c.second;
        EXPECT_EQ(SceneSetting::Instance()->GetViewDistance(), camera.GetDistance());
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(camera.GetProjection().data()[i]));
    }
}

TEST_F(CameraSetup, OrbitWrapsTheAzimuthAndClampsThePolarFromTheDragStart) {
    struct Case {
        double azimuth, polar, a, b, expectedAzimuth, expectedPolar;
    };
    // The first angle is added to the azimuth and the second subtracted from the polar angle. In
    // the first case 3.0 + 0.5 passes pi and loses a full turn, while 0.2 - 0.5 falls below zero
    // and stops at 0.00001. The fourth case takes off four full turns.
    const Case cases[] = {
        {3.0, 0.2, 0.5, 0.5, 3.5 - 2 * kPi, 0.00001},
        {-3.0, 3.0, -0.5, -0.5, -3.5 + 2 * kPi, kPi - 0.00001},
        {0.0, 1.0, 0.25, 0.25, 0.25, 0.75},
        {1.0, 1.0, 8 * kPi, 0.0, 1.0, 1.0},
        // Exactly on the vertical, where the view has no up direction.
        {0.0, kPi / 2, 0.0, -kPi / 2, 0.0, kPi - 0.00001},
        {0.0, kPi / 2, 0.0, kPi / 2, 0.0, 0.00001},
    };
    for (const Case& c : cases) {
        LookatFitCam camera(&widget, 64, 40, 120);
        camera.SetAzimuth(c.azimuth);
        camera.SetPolar(c.polar);
        const double distance = camera.GetDistance();
        const QVector3D target = camera.GetTarget();
        // Orbit measures from this saved state, so it has to follow the setting of the angles. If
        // the second call below added to the first, the third case would end at azimuth 0.5
        // instead of 0.25.
        camera.SaveState();
        camera.Orbit(c.a, c.b);
        camera.Orbit(c.a, c.b);  // a drag works from the saved start
        EXPECT_NEAR(camera.GetAzimuth(), c.expectedAzimuth, 1e-9);
        EXPECT_NEAR(camera.GetPolar(), c.expectedPolar, 1e-12);
        EXPECT_EQ(camera.GetDistance(), distance);
        EXPECT_EQ(camera.GetTarget(), target);
    }
}

TEST_F(CameraSetup, PanMovesOnlyTheTargetAcrossTheView) {
    LookatFitCam camera(&widget, 64, 40, 120);
    camera.SaveState();
    camera.Pan(0.3, 0.0);
    EXPECT_FLOAT_EQ(camera.GetTarget().z(), 0.0f);  // the right vector is horizontal
    EXPECT_GT((camera.GetTarget() - QVector3D(32, 20, 0)).length(), 1.0f);

    // Side view (+X side): a vertical pan moves the target along Z only.
    camera.SetLeftView(false);
    camera.SaveState();
    const QVector3D before = camera.GetTarget();
    // Here k is 72.17, so the target drops by 14.43 and the picture moves up.
    camera.Pan(0.0, 0.1);
    const QVector3D moved = camera.GetTarget() - before;
    EXPECT_NEAR(moved.x(), 0.0f, 1e-4);
    EXPECT_NEAR(moved.y(), 0.0f, 1e-4);
    // k = tan(30 deg) x 125; b x -2 x k along the upward vector (0, 0, 1).
    EXPECT_NEAR(moved.z(), -0.2 * std::tan(Deg(30)) * 125.0, 1e-3);
    EXPECT_NEAR(camera.GetDistance(), 125.0, 1e-12);
}

TEST_F(CameraSetup, StandardViewsSetTheAnglesAndFitThePlatform) {
    struct Case {
        int number;
        double azimuth, polar;
        QVector3D eyeSide;  // sign of eye - target per axis, 0 = any
    };
    // Azimuth 0 puts the eye on the +X side and 90 degrees on the +Y side. The last two rows look
    // from straight above and below; their polar angles stay 0.00001 short of the vertical, the
    // same limits that Orbit keeps.
    const Case cases[] = {
        {0, -3.9269908169872414, 1.2566370614359172, {-1, 1, 1}},
        {1, Deg(90), Deg(90), {0, 1, 0}},
        {2, Deg(-90), Deg(90), {0, -1, 0}},
        {3, 0.0, Deg(90), {1, 0, 0}},
        {4, Deg(180), Deg(90), {-1, 0, 0}},
        {5, Deg(-90), 0.00001, {0, 0, 1}},
        {6, Deg(-90), 3.141582653589793, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        CameraHolder holder(&widget, 64, 40, 120);
        LookatFitCam* camera = holder.GetCamera();
        // Moves the distance away from its starting value, so that the fit further down has
        // something to change.
        camera->Zoom(3.0);
        holder.SetView(c.number, false);
        EXPECT_NEAR(camera->GetAzimuth(), c.azimuth, 1e-12) << c.number;
        EXPECT_NEAR(camera->GetPolar(), c.polar, 1e-12) << c.number;
        const double zoomed = camera->GetDistance();
        // The fit centres on the frame as well as the volume. Along Y the extent runs from -2 to
        // 45, giving 21.5; along Z from -2 to 120, giving 59; along X from -2 to 66, giving 32.
        holder.SetView(c.number, true);
        EXPECT_NE(camera->GetDistance(), zoomed) << "fitting sets the distance";
        // The centre of the plate as drawn: the volume and the marker frame
        // around the plate, 2 mm out (5 mm at the notch) and 2 mm below it.
        EXPECT_EQ(camera->GetTarget(), QVector3D(32, 21.5, 59));
        const QVector3D side = camera->GetEyePosition() - camera->GetTarget();
        for (int a = 0; a < 3; ++a) {
            if (c.eyeSide[a] != 0) {
                EXPECT_GT(side[a] * c.eyeSide[a], 1.0f) << c.number << a;
            }
        }
    }
    CameraHolder holder(&widget, 64, 40, 120);
    const double azimuth = holder.GetCamera()->GetAzimuth();
    // Numbers outside 0 to 6 must leave the angles alone, even when a fit is asked for.
    holder.SetView(7, true);
    holder.SetView(-1, true);
    EXPECT_EQ(holder.GetCamera()->GetAzimuth(), azimuth);
}

TEST_F(CameraSetup, FitToBoxNearlyFillsTheViewInItsWiderDirection) {
    const BoundingBox boxes[] = {
        BoundingBox({64, 40, 120}, {0, 0, 0}), BoundingBox({30, 22, 5}, {10, 12, 0}),
        BoundingBox({2, 2, 2}, {1, 1, 1}),  // tiny: distance 10 at the least
    };
    // A normal, a tall and a very wide view, so that either the width or the height can be what
    // limits the fit.
    const QSize sizes[] = {{800, 600}, {300, 900}, {1920, 400}};
    for (const QSize& size : sizes) {
        widget.resize(size);
        for (const BoundingBox& box : boxes) {
            LookatFitCam camera(&widget, 64, 40, 120);
            camera.FitToBox(box);
            EXPECT_EQ(camera.GetTarget(), box.GetCenter());
            EXPECT_EQ(SceneSetting::Instance()->GetViewDistance(), camera.GetDistance());
            // The fit leaves a margin of 3 percent, so the outermost corner lies near 1 / 1.03 =
            // 0.971 of the way to the edge.
            if (camera.GetDistance() > 10.0) {
                EXPECT_NEAR(NdcExtent(camera, box), 1.0 / 1.03, 0.02) << size.width();
            } else {
                // At the least distance the camera can come no nearer. The view is then about 5.4
                // high (2 x 10 x tan 15 deg), too much for a box of size 1 to fill.
                EXPECT_LT(NdcExtent(camera, box), 1.0 / 1.03);
            }
        }
    }
}

TEST_F(CameraSetup, DegenerateInputsLeaveTheCameraUsable) {
    // An empty box (nothing selected) changes nothing.
    LookatFitCam camera(&widget, 64, 40, 120);
    camera.FitToPlatform();
    const QVector3D target = camera.GetTarget();
    const double distance = camera.GetDistance();
    // The sentinel corners average to (0, 0, 0), which would be a false target if the empty box
    // were not ignored.
    camera.FitToBox(BoundingBox());
    EXPECT_EQ(camera.GetTarget(), target);
    EXPECT_EQ(camera.GetDistance(), distance);

    // A zero-size widget and no widget give finite matrices.
    QWidget empty;
    empty.resize(0, 0);
    for (QWidget* w : {&empty, static_cast<QWidget*>(nullptr)}) {
        LookatFitCam degenerate(w, 64, 40, 120);
        degenerate.FitToPlatform();
        degenerate.UpdateProjection();
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(degenerate.GetProjection().data()[i]));
        // Apply makes this view the current one, so the ray is asked of the degenerate view and
        // has to report itself invalid.
        degenerate.Apply(w);
        EXPECT_FALSE(RaycastingBase::MakeRay(0, 0, ViewState::Current()).IsValid());
    }
}

TEST_F(CameraSetup, HolderPutsBackTheSavedAnglesAndAppliesTheView) {
    CameraHolder holder(&widget, 64, 40, 120);
    int loads = 0;
    // The loader receives the matrices when a view is applied. It captures locals by reference, so
    // it must be removed before this test returns.
    ViewState::SetLoader([&](const QMatrix4x4& projection, const QMatrix4x4& modelView) {
        ++loads;
        EXPECT_EQ(projection, holder.GetCamera()->GetProjection());
        EXPECT_EQ(modelView, holder.GetCamera()->GetView());
    });
    holder.SetView(CameraHolder::TOP, true);
    holder.SaveAngles();
    holder.SetView(CameraHolder::DEFAULT, true);
    holder.RestoreAngles();
    EXPECT_EQ(holder.GetCamera()->GetPolar(), 0.00001);
    EXPECT_NEAR(holder.GetCamera()->GetAzimuth(), Deg(-90), 1e-12);
    holder.Apply(&widget);
    ViewState::SetLoader(nullptr);
    // Changing views, saving and restoring do not reach the loader; the one Apply does.
    EXPECT_EQ(loads, 1);
    const ViewState& state = ViewState::Current();
    EXPECT_EQ(state.viewport, (std::array<int, 4>{0, 0, 800, 600}));
    EXPECT_EQ(state.modelView, holder.GetCamera()->GetView());
    EXPECT_EQ(state.projection, holder.GetCamera()->GetProjection());
    const QVector3D direction = holder.GetViewDirection();
    EXPECT_LT(direction.z(), -0.999f * direction.length());  // top view looks down
}

TEST(CameraViewState, ViewportIsTheLogicalSizeInDevicePixels) {
    struct Case {
        QSize size;
        double ratio;
        std::array<int, 4> viewport;
        double storedRatio;
    };
    // Each side is multiplied by the ratio and becomes a whole number: 333 x 1.25 = 416.25 gives
    // 416. A ratio of 0 is stored as 1, so the size stays usable.
    const Case cases[] = {
        {{800, 600}, 1.0, {0, 0, 800, 600}, 1.0},   {{800, 600}, 2.0, {0, 0, 1600, 1200}, 2.0},
        {{333, 101}, 1.25, {0, 0, 416, 126}, 1.25}, {{0, 0}, 1.5, {0, 0, 0, 0}, 1.5},
        {{100, 50}, 0.0, {0, 0, 100, 50}, 1.0},
    };
    for (const Case& c : cases) {
        const ViewState state = ViewState::Make({}, {}, c.size, c.ratio);
        EXPECT_EQ(state.viewport, c.viewport) << c.size.width() << " " << c.ratio;
        EXPECT_EQ(state.devicePixelRatio, c.storedRatio);
    }
}

// A world point projected to the mouse and cast back lies on the ray, within
// two pixels at its depth (the ray's viewport is one pixel larger than the
// view), at every size and ratio.
TEST(CameraViewState, UnprojectedRayPassesThroughTheProjectedPoint) {
    const QSize sizes[] = {{800, 600}, {1920, 1080}, {333, 777}, {64, 48}};
    const double ratios[] = {1.0, 1.25, 1.5, 2.0};
    const QVector3D points[] = {{32, 20, 0}, {0, 0, 0}, {64, 40, 60}, {10, 35, 5}};
    QWidget widget;
    for (const QSize& size : sizes) {
        widget.resize(size);
        LookatFitCam camera(&widget, 64, 40, 120);
        camera.FitToPlatform();
        camera.Orbit(0.3, -0.1);
        for (double ratio : ratios) {
            const ViewState view =
                ViewState::Make(camera.GetViewMatrix(), camera.GetProjection(), size, ratio);
            for (const QVector3D& point : points) {
                const QPointF mouse = picktest::MouseAt(point, view);
                const Ray ray = RaycastingBase::MakeRay(float(mouse.x()), float(mouse.y()), view);
                ASSERT_TRUE(ray.IsValid());
                const QVector3D toPoint = point - ray.origin;
                // With a direction of unit length this is the distance along the ray to the spot
                // nearest the point; what remains of toPoint after taking it off is the sideways
                // miss.
                const float along = QVector3D::dotProduct(toPoint, ray.direction);
                EXPECT_GT(along, 0.0f);
                const float miss = (toPoint - along * ray.direction).length();
                // A pixel's size at the point's depth from the eye (the ray
                // starts on the near plane, in front of the eye).
                const QVector3D axis = camera.GetViewDirection().normalized();
                const double depth = QVector3D::dotProduct(point - camera.GetEye(), axis);
                // The view is 2 x depth x tan 15 deg high at that depth, shared among the logical
                // pixels of its height. At depth 300 and height 600 a pixel is 0.27, so a miss of
                // up to 0.54 passes.
                const double pixel = 2.0 * depth * std::tan(Deg(15)) / size.height();
                EXPECT_LT(miss, 2.0 * pixel)
                    << size.width() << "x" << size.height() << " @" << ratio;
            }
        }
    }
}
