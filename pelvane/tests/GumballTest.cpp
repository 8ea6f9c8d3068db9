/*
 * Tests picking and turning the rotation gumball with a simulated camera and mouse. The fixture
 * shows a gumball of radius 10 at kCentre; PressRing sets a view, presses on a ring and makes its
 * axis active, and DragTo then turns further mouse positions into angles. Picks and drags take
 * only screen coordinates and work through the process-wide current ViewState, so a view must be
 * set before them, and DragTo relies on the one PressRing left. The holder keeps the active axis,
 * the press point and the last angles between calls.
 */
#include <QMatrix4x4>

#include <gtest/gtest.h>

#include "Controller/Model/GumballDrawImplementor.h"
#include "Controller/Model/GumballHolder.h"
#include "Controller/Model/GumballObject.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Raycasting/PickResult.h"
#include "Engine/Raycasting/RaycastingGumball.h"
#include "PickTestSupport.h"

using picktest::LookingAt;
using picktest::MouseOnRay;

namespace {
const QVector3D kCentre(30, 20, 10);

struct Gumball : testing::Test {
    GumballHolder holder;
    void SetUp() override {
        // Created away from kCentre and then moved, so the picks below also depend on SetPosition
        // having taken effect.
        holder.CreateObject(QVector3D(32, 20, 0), 10.0);
        holder.SetPosition(kCentre);
        holder.SetVisible(true);
    }
    void TearDown() override { ViewState::SetCurrent(ViewState()); }

    // Looks at the centre along -axis from 200 mm and presses on the ring of
    // axis at 45 degrees between the two other axes; true when it took.
    bool PressRing(const QVector3D& axis, QVector3D* pressed) {
        // Seen along its axis the ring is a full circle, while the two other rings are lines
        // through its centre. At 45 degrees the pressed point is about 7.07 from both lines, well
        // away from them.
        const ViewState view = LookingAt(kCentre + 200 * axis, kCentre);
        ViewState::SetCurrent(view);
        *pressed = kCentre + 10.0f * RingDirection(axis, 45.0f);
        const QPointF mouse = MouseOnRay(*pressed, view);
        PickResult result;
        return holder.PickRing(float(mouse.x()), float(mouse.y()), &result);
    }
    // The unit vector at angle degrees in the plane across axis, turned
    // right-handedly about axis from the first other axis.
    static QVector3D RingDirection(const QVector3D& axis, float degrees) {
        // The start follows the cycle X to Y, Y to Z, Z to X, which makes positive angles
        // right-handed. The exact comparison with 1 works only for the three positive unit axes.
        const QVector3D start = axis.x() == 1   ? QVector3D(0, 1, 0)
                                : axis.y() == 1 ? QVector3D(0, 0, 1)
                                                : QVector3D(1, 0, 0);
        QMatrix4x4 turn;
        turn.rotate(degrees, axis);
        return turn.map(start);
    }
    QVector3D DragTo(const QVector3D& axis, float degrees) {
        // The 10 must match the radius given to CreateObject in SetUp.
        const QVector3D onPlane = kCentre + 10.0f * RingDirection(axis, degrees);
        const QPointF mouse = MouseOnRay(onPlane, ViewState::Current());
        return holder.GetRotationAngles(float(mouse.x()), float(mouse.y()));
    }
};
}  // namespace

TEST_F(Gumball, NewObjectIsHiddenWithItsRingRadius) {
    GumballHolder fresh;
    EXPECT_EQ(fresh.GetObject(), nullptr);
    EXPECT_FALSE(fresh.IsVisible());
    GumballObject* object = fresh.CreateObject(QVector3D(32, 20, 0), 12.5);
    EXPECT_EQ(object->GetType(), OBJECTTYPE::GUMBALL);
    EXPECT_FALSE(fresh.IsVisible());
    EXPECT_EQ(fresh.GetId(), object->GetId());
    EXPECT_EQ(object->GetRadius(), 12.5);
    EXPECT_EQ(object->GetPosition(), QVector3D(32, 20, 0)) << "the rings and the picks agree";
    EXPECT_EQ(object->GetImplementor()->Position(), QVector3D(32, 20, 0));
    fresh.SetPosition(QVector3D(1, 2, 3));
    EXPECT_EQ(object->GetPosition(), QVector3D(1, 2, 3));
    EXPECT_EQ(object->GetImplementor()->Position(), QVector3D(1, 2, 3));
    fresh.ReleaseObject();
    EXPECT_EQ(fresh.GetObject(), nullptr);
    EXPECT_TRUE(fresh.GetId().isEmpty());
}

TEST_F(Gumball, SphereTestNamesTheRingUnderTheHit) {
    struct Case {
        const char* name;
        QVector3D origin, direction;
        bool hit;
        QString ring;
    };
    // A ring is named when the hit lies near its plane, tried in the order X, Y, Z. The grazing
    // hit is 1.2 from the plane of Y, inside the tolerance of 1.5; the hit at (35, 25) is 5 from
    // the planes of X and Y and about 7 from that of Z, so it is only "Ball". The ball's edge lies
    // between 1.005 and 1.02 times the radius.
    const Case cases[] = {
        {"top view at the centre: the top, ring X first", {30, 20, 100}, {0, 0, -1}, true, "X"},
        {"1.005 r from the centre", {40.05f, 20, 100}, {0, 0, -1}, true, "Y"},
        {"1.02 r from the centre", {40.2f, 20, 100}, {0, 0, -1}, false, ""},
        {"between the rings", {35, 25, 100}, {0, 0, -1}, true, "Ball"},
        {"equator seen from +X", {100, 25, 10}, {-1, 0, 0}, true, "Z"},
        {"grazing: tolerance 1.5", {39.9f, 21.2f, 100}, {0, 0, -1}, true, "Y"},
        {"sphere behind the origin", {30, 20, 100}, {0, 0, 1}, false, ""},
        // From inside: the hit ahead of the origin, the top, not the bottom.
        {"from inside, looking up", {30, 20, 9}, {0, 0, 1}, true, "X"},
    };
    RaycastingGumball caster(holder.GetObject());
    for (const Case& c : cases) {
        PickResult result;
        EXPECT_EQ(caster.HitBall(Ray(c.origin, c.direction), &result), c.hit) << c.name;
        if (c.hit) {
            EXPECT_EQ(result.ids, QList<QString>{c.ring}) << c.name;
        }
    }
    PickResult top;
    caster.HitBall(Ray({30, 20, 100}, {0, 0, -1}), &top);
    EXPECT_NEAR((top.point - QVector3D(30, 20, 20)).length(), 0.0f, 0.1f);
    PickResult inside;
    ASSERT_TRUE(caster.HitBall(Ray({30, 20, 9}, {0, 0, 1}), &inside));
    // From z = 9 the line crosses the ball near z = 20 ahead and near z = 0 behind; only the first
    // may be reported.
    EXPECT_GT(inside.point.z(), 9.0f) << "never behind the ray";
}

TEST_F(Gumball, RingPickSetsAxisHighlightAndPressPoint) {
    const QVector3D axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const QVector3D& axis : axes) {
        QVector3D pressed;
        ASSERT_TRUE(PressRing(axis, &pressed)) << axis.x() << axis.y() << axis.z();
        EXPECT_EQ(holder.GetActiveAxis(), axis);
        EXPECT_EQ(holder.GetObject()->GetHighlight(), axis);
        EXPECT_LT((holder.GetPressPoint() - pressed).length(), 0.5f);
    }
    const QVector3D pressPoint = holder.GetPressPoint();

    // The ball between the rings, and a miss, clear axis and highlight and
    // keep the press point.
    const ViewState top = LookingAt(kCentre + QVector3D(0, 0, 200), kCentre);
    ViewState::SetCurrent(top);
    // The first point lies on the ball, as 5, 5 and 7.07 give a distance of 10, but on no ring.
    // The second is 50 from the centre and misses.
    for (const QVector3D& world : {QVector3D(35, 25, 17.07f), QVector3D(60, 60, 10)}) {
        const QPointF mouse = MouseOnRay(world, top);
        PickResult result;
        EXPECT_FALSE(holder.PickRing(float(mouse.x()), float(mouse.y()), &result));
        EXPECT_EQ(holder.GetActiveAxis(), QVector3D());
        EXPECT_EQ(holder.GetObject()->GetHighlight(), QVector3D());
        EXPECT_EQ(holder.GetPressPoint(), pressPoint);
    }

    // A hidden gumball is never picked.
    QVector3D pressed;
    ASSERT_TRUE(PressRing({0, 0, 1}, &pressed));
    // The mouse position is the one that has just been picked, so visibility is all that differs.
    holder.SetVisible(false);
    const QPointF mouse = MouseOnRay(pressed, ViewState::Current());
    PickResult result;
    EXPECT_FALSE(holder.PickRing(float(mouse.x()), float(mouse.y()), &result));
    EXPECT_EQ(holder.GetActiveAxis(), QVector3D());
}

// Dragging turns by whole degrees, truncated, right-handed about the ring's
// axis, measured from the press point.
TEST_F(Gumball, DragGivesWholeDegreesAboutTheActiveAxis) {
    struct Case {
        float degrees;
        float expected;
    };
    // Truncation goes towards zero, so -0.7 gives 0. Beyond half a turn the angle wraps first:
    // 200.5 becomes -159.5 and then -159.
    const Case cases[] = {{0.7f, 0},   {-0.7f, 0},      {1.3f, 1},     {-1.3f, -1},
                          {45.9f, 45}, {-170.2f, -170}, {200.5f, -159}};
    const QVector3D axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const QVector3D& axis : axes) {
        QVector3D pressed;
        ASSERT_TRUE(PressRing(axis, &pressed));
        for (const Case& c : cases) {
            // The press was at 45 degrees, so the offset is added to that to get the mouse's place
            // on the ring.
            EXPECT_EQ(DragTo(axis, 45.0f + c.degrees), axis * c.expected)
                << c.degrees << " about " << axis.x() << axis.y() << axis.z();
        }
    }
}

TEST_F(Gumball, DragAlongTheRingPlaneKeepsTheLastAngles) {
    QVector3D pressed;
    ASSERT_TRUE(PressRing({0, 0, 1}, &pressed));
    ASSERT_EQ(DragTo({0, 0, 1}, 45.0f + 3.4f), QVector3D(0, 0, 3));
    // Looking along the plane z = c.z from above it, the mouse ray never
    // meets its square.
    const QVector3D above = kCentre + QVector3D(0, 0, 5);
    const ViewState edgeOn = LookingAt(above + QVector3D(200, 0, 0), above);
    ViewState::SetCurrent(edgeOn);
    const QPointF mouse = MouseOnRay(above, edgeOn);
    EXPECT_EQ(holder.GetRotationAngles(float(mouse.x()), float(mouse.y())), QVector3D(0, 0, 3));

    // Without an active axis nothing turns.
    PickResult result;
    // A position far off the screen misses the gumball and so clears the active axis.
    holder.PickRing(-1000, -1000, &result);
    EXPECT_EQ(holder.GetRotationAngles(float(mouse.x()), float(mouse.y())), QVector3D());
}
