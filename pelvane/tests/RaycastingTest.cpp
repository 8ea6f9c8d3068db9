/*
 * Tests of mouse picking, run against the real registries and the current view state. A test adds
 * models or supports, aims the view so that the ray through a known mouse position meets a known
 * world point, and then checks the ids, point and normal that come back. Model picking takes two
 * calls on one PickResult: pass 0 tests boxes and pass 1 tests triangles, so the same result
 * object has to go through both in that order. Supports are picked in a single call per support
 * mode. The box, triangle and plane tests work on plain rays and need neither a registry nor a
 * view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Model/BoundingBox.h"
#include "Engine/Model/MeshUploader.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Raycasting/PickObject.h"
#include "Engine/Raycasting/PickResult.h"
#include "Engine/Raycasting/RaycastingAABB.h"
#include "Engine/Raycasting/RaycastingPlane.h"
#include "Engine/Raycasting/RaycastingSupport.h"
#include "Engine/Raycasting/RaycastingTriangle.h"
#include "PickTestSupport.h"

using picktest::AddModel;
using picktest::BoxSoup;
using picktest::LookingAt;
using picktest::MouseOnRay;

namespace {
// The registries, the uploader and the view state outlive a single test, so TearDown resets all
// three. The uploader is a member of the fixture: the global pointer to it has to be taken back
// before the fixture is destroyed, or it would dangle.
struct Picking : testing::Test {
    NullMeshUploader uploader;
    void SetUp() override { MeshUploader::SetCurrent(&uploader); }
    void TearDown() override {
        ClearRegistries();
        MeshUploader::SetCurrent(nullptr);
        ViewState::SetCurrent(ViewState());
    }
    // Looks straight down at (x, y) from z = 200; returns the mouse there.
    QPointF LookDownAt(float x, float y) {
        // The eye is at z = 200 and the ray runs straight down, so of two objects under the mouse
        // the one with the higher top is the nearer. MouseOnRay has to get the same view that was
        // made current, or the mouse position would belong to another ray.
        const ViewState view = LookingAt({x, y, 200}, {x, y, 0});
        ViewState::SetCurrent(view);
        return MouseOnRay({x, y, 0}, view);
    }
};

// Runs both passes on one result, as the second works on from what the first left there. When no
// box is hit the && skips the triangle pass, and the result stays as pass 0 left it.
bool Pick(const QPointF& mouse, PickResult* result, const QString& id = QString()) {
    return PickObject(0, float(mouse.x()), float(mouse.y()), result, id) &&
           PickObject(1, float(mouse.x()), float(mouse.y()), result, id);
}
}  // namespace

TEST_F(Picking, BoxPassListsEveryVisibleBoxHitAndTheTrianglePassKeepsTheNearest) {
    // Under the mouse at (5, 5) the tops lie at 10, 30, 50 (hidden), 70 (preview) and -1 (floor).
    // The hidden and the preview model are higher than the expected winner, so a pass that failed
    // to leave them out would show in the ids.
    ModelObject* lower = AddModel(BoxSoup({0, 0, 0}, {10, 10, 10}));
    ModelObject* upper = AddModel(BoxSoup({0, 0, 20}, {10, 10, 30}));
    ModelObject* hidden = AddModel(BoxSoup({0, 0, 40}, {10, 10, 50}));
    hidden->SetVisible(false);
    AddModel(BoxSoup({0, 0, 60}, {10, 10, 70}), OBJECTTYPE::PREVIEW);
    ModelObject* floor = AddModel(BoxSoup({0, 0, -5}, {10, 10, -1}), OBJECTTYPE::FLOOR);
    AddModel(BoxSoup({40, 0, 0}, {50, 10, 10}));  // beside the ray

    const QPointF mouse = LookDownAt(5, 5);
    PickResult result;
    ASSERT_TRUE(PickObjects(0, float(mouse.x()), float(mouse.y()), &result));
    // The ids come in the order the models were added, not by distance. The floor counts as an
    // ordinary hit here.
    EXPECT_EQ(result.ids, (QList<QString>{lower->GetId(), upper->GetId(), floor->GetId()}));
    EXPECT_NEAR(result.point.z(), -1.0f, 1e-3);  // the last hit's entry, not the nearest

    // From z = 200 the distances are 170 to the upper box, 190 to the lower one and 201 to the
    // floor, so the three ids shrink to the upper one and its top face gives the point.
    ASSERT_TRUE(PickObjects(1, float(mouse.x()), float(mouse.y()), &result));
    EXPECT_EQ(result.ids, QList<QString>{upper->GetId()});
    EXPECT_NEAR(result.point.x(), 5.0f, 1e-3);
    EXPECT_NEAR(result.point.y(), 5.0f, 1e-3);
    EXPECT_NEAR(result.point.z(), 30.0f, 1e-3);
    EXPECT_EQ(result.normal, QVector3D(0, 0, 1));
}

TEST_F(Picking, EmptySpaceAndBoxOnlyHitsFindNothing) {
    AddModel(BoxSoup({0, 0, 0}, {10, 10, 10}));
    // One triangle over the lower-left half of its box.
    AddModel({20, 0, 0, 30, 0, 0, 20, 10, 0});

    PickResult result;
    QPointF mouse = LookDownAt(100, 100);
    // A missed box pass leaves the id list empty, whereas a missed triangle pass, further down,
    // leaves a list with one null id. Code that checks for a miss by the ids has to know which
    // pass ran last.
    EXPECT_FALSE(PickObjects(0, float(mouse.x()), float(mouse.y()), &result));
    EXPECT_TRUE(result.ids.isEmpty());

    // The triangle's long side is the line x + y = 30. The point (28, 8) has the sum 36 and lies
    // outside the triangle but inside its box, which spans 20 to 30 by 0 to 10. The box has no
    // height, and the box pass still has to hit it.
    mouse = LookDownAt(28, 8);
    ASSERT_TRUE(PickObjects(0, float(mouse.x()), float(mouse.y()), &result));
    EXPECT_EQ(result.ids.size(), 1);
    EXPECT_FALSE(PickObjects(1, float(mouse.x()), float(mouse.y()), &result));
    EXPECT_EQ(result.ids, QList<QString>{QString()});

    // Here the sum is 24, below 30, so the same model is hit by both passes.
    mouse = LookDownAt(22, 2);
    result = PickResult();
    EXPECT_TRUE(Pick(mouse, &result));
}

TEST_F(Picking, FilterIdIgnoresEveryOtherObjectEvenInFront) {
    ModelObject* lower = AddModel(BoxSoup({0, 0, 0}, {10, 10, 10}));
    AddModel(BoxSoup({0, 0, 20}, {10, 10, 30}));
    const QPointF mouse = LookDownAt(5, 5);
    PickResult result;
    // Without the filter the upper box would win at z = 30. With it the ray passes through that
    // box and ends on the lower one's top at z = 10.
    ASSERT_TRUE(Pick(mouse, &result, lower->GetId()));
    EXPECT_EQ(result.ids, QList<QString>{lower->GetId()});
    EXPECT_NEAR(result.point.z(), 10.0f, 1e-3);
}

TEST_F(Picking, TrianglesAndNormalAreTakenUnderTheModelMatrix) {
    ModelObject* model = AddModel(BoxSoup({0, 0, 0}, {10, 10, 10}));
    model->SetScale(QVector3D(2, 1, 1));
    model->Translate(QVector3D(100, 0, 0));
    // The boxes are brought up to date after the matrix changes, because the target below is read
    // from them. Taking the face from the box also keeps the test independent of the point about
    // which the scale is applied.
    model->UpdateBoundingBox();
    model->UpdateTotalBoundingBox();
    const BoundingBox box = model->GetBoundingBox();
    ASSERT_NEAR(box.SizeX(), 20.0f, 1e-3);

    // From +X towards the model's right face, at mid height.
    const QVector3D target(box.GetMax().x(), box.GetCenter().y(), box.GetCenter().z());
    // The eye stands 150 in front of the face and looks along -X, so the face whose normal the
    // scale changes is the one that is hit.
    const ViewState view = LookingAt(target + QVector3D(150, 0, 0), target);
    ViewState::SetCurrent(view);
    const QPointF mouse = MouseOnRay(target, view);
    PickResult result;
    ASSERT_TRUE(Pick(mouse, &result));
    EXPECT_NEAR(result.point.x(), box.GetMax().x(), 1e-3);
    // The normal matrix of a scale of 2 along X halves the X normal; it is
    // not normalised again.
    EXPECT_NEAR(result.normal.x(), 0.5f, 1e-5);
    EXPECT_NEAR(result.normal.y(), 0.0f, 1e-5);
    EXPECT_NEAR(result.normal.z(), 0.0f, 1e-5);
}

TEST(RaycastingBox, SlabTestCases) {
    // The constructor takes the maximum corner first, then the minimum.
    const BoundingBox box({10, 10, 10}, {0, 0, 0});
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        QVector3D origin, direction;
        BoundingBox box;
        bool hit;
        float distance;
    };
    // Distances are lengths along the ray, not multiples of the given direction. The diagonal ray
    // enters at (0, 0, 5), 10 along x and 10 along y from its origin, which makes sqrt(200), about
    // 14.14, and not 10. From inside, the exit counts: from z = 4 up to 10 is 6.
    const Case cases[] = {
        {"from outside: entry", {5, 5, 30}, {0, 0, -1}, box, true, 20},
        {"from inside: exit", {5, 5, 4}, {0, 0, 1}, box, true, 6},
        {"box behind", {5, 5, 30}, {0, 0, 1}, box, false, 0},
        {"parallel outside a slab", {20, 5, 30}, {0, 0, -1}, box, false, 0},
        {"parallel on a face", {10, 5, 30}, {0, 0, -1}, box, true, 20},
        {"diagonal", {-10, -10, 5}, {1, 1, 0}, box, true, std::sqrt(200.0f)},
        {"empty box", {0, 0, 30}, {0, 0, -1}, BoundingBox(), false, 0},
        {"flat box", {5, 5, 30}, {0, 0, -1}, BoundingBox({10, 10, 0}, {0, 0, 0}), true, 30},
    };
    for (const Case& c : cases) {
        // Starts at infinity, so a hit that left the distance unset would fail the comparison
        // below. For a miss the distance is not compared, and the 0 in the table has no meaning.
        float distance = inf;
        EXPECT_EQ(RaycastingAABB::HitBox(Ray(c.origin, c.direction), c.box, &distance), c.hit)
            << c.name;
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-4) << c.name;
        }
    }
}

TEST(RaycastingPlaneTest, TriangleAndPlaneCases) {
    // The long side runs along x + y = 0: (-3, -4) lies inside the triangle and (3, 4) outside it.
    const QVector3D v0(-1000, -1000, 0), v1(1000, -1000, 0), v2(-1000, 1000, 0);
    QVector3D point;
    EXPECT_TRUE(RaycastingPlane::HitTriangle(Ray({-3, -4, 10}, {0, 0, -1}), v0, v1, v2, &point));
    EXPECT_EQ(point, QVector3D(-3, -4, 0));
    // Outside the triangle, parallel to it, the plane behind the origin and
    // the origin on the plane.
    EXPECT_FALSE(RaycastingPlane::HitTriangle(Ray({3, 4, 10}, {0, 0, -1}), v0, v1, v2, &point));
    EXPECT_FALSE(RaycastingPlane::HitTriangle(Ray({-3, -4, 10}, {1, 0, 0}), v0, v1, v2, &point));
    EXPECT_FALSE(RaycastingPlane::HitTriangle(Ray({-3, -4, 10}, {0, 0, 1}), v0, v1, v2, &point));
    EXPECT_FALSE(RaycastingPlane::HitTriangle(Ray({-3, -4, 0}, {0, 0, -1}), v0, v1, v2, &point));

    // Axis planes are squares of half-size 1000 centred on the axis.
    struct Case {
        QVector3D axis;
        QVector3D first, last;
    };
    // Only the coordinate along the axis is taken from p. For the x axis the square lies at x = 5,
    // while the 6 and 7 are dropped and y and z run from -1000 to 1000.
    const QVector3D p(5, 6, 7);
    const Case cases[] = {
        {{1, 0, 0}, {5, -1000, -1000}, {5, 1000, 1000}},
        {{0, 1, 0}, {-1000, 6, -1000}, {1000, 6, 1000}},
        {{0, 0, 1}, {-1000, -1000, 7}, {1000, 1000, 7}},
    };
    for (const Case& c : cases) {
        const RaycastingPlane plane(p, c.axis);
        EXPECT_EQ(plane.Corners()[0], c.first);
        EXPECT_EQ(plane.Corners()[5], c.last);
    }
    EXPECT_EQ(RaycastingPlane().Corners()[1], QVector3D(1000, -1000, 0));
}

TEST_F(Picking, PlatformPointIsRoundedAndZeroOnAMiss) {
    const QVector3D onPlate(12.34567f, 8.9f, 0);
    ViewState view = LookingAt({12.34567f, 8.9f, 150}, {12.34567f, 8.9f, 0});
    ViewState::SetCurrent(view);
    QPointF mouse = MouseOnRay(onPlate, view);
    // The point is rounded to three decimals, 12.34567 becoming 12.346, which also removes the
    // small error of the way through the projection. That is why the oblique view below can expect
    // the very same value.
    EXPECT_EQ(PickPlatformPoint(float(mouse.x()), float(mouse.y())), QVector3D(12.346f, 8.9f, 0));

    // Oblique view at 2x device pixels.
    view = LookingAt({-80, -60, 90}, {30, 20, 0}, 640, 480, 2.0);
    ViewState::SetCurrent(view);
    mouse = MouseOnRay(onPlate, view);
    EXPECT_EQ(PickPlatformPoint(float(mouse.x()), float(mouse.y())), QVector3D(12.346f, 8.9f, 0));

    // A ray parallel to the plate, and one pointing away from it.
    ViewState::SetCurrent(LookingAt({0, 0, 5}, {100, 0, 5}));
    EXPECT_EQ(PickPlatformPoint(400, 300), QVector3D());
    ViewState::SetCurrent(LookingAt({0, 0, 10}, {0, 0, 100}));
    EXPECT_EQ(PickPlatformPoint(400, 300), QVector3D());
}

TEST_F(Picking, ZeroSizeViewPicksNothing) {
    AddModel(BoxSoup({0, 0, 0}, {10, 10, 10}));
    struct Case {
        QSize size;
        double ratio;
    };
    const Case cases[] = {{{0, 0}, 1.0}, {{0, 600}, 1.0}, {{800, 0}, 2.0}};
    for (const Case& c : cases) {
        // The view looks straight at the box, so the missing width or height is the only reason
        // for finding nothing.
        ViewState::SetCurrent(
            LookingAt({5, 5, 200}, {5, 5, 0}, c.size.width(), c.size.height(), c.ratio));
        PickResult result;
        EXPECT_FALSE(PickObjects(0, 0, 0, &result));
        EXPECT_TRUE(result.ids.isEmpty());
        // The box pass has just left no ids, so the model's id is put in by hand. The triangle
        // pass then has a candidate and still has to refuse it and replace the id with a null one.
        result.ids = QList<QString>{ModelDataRegistry().first().first};
        EXPECT_FALSE(PickObjects(1, 0, 0, &result));
        EXPECT_EQ(result.ids, QList<QString>{QString()});
        EXPECT_EQ(PickPlatformPoint(0, 0), QVector3D());
    }
    PickResult result;
    EXPECT_FALSE(PickObjects(2, 0, 0, &result));
}

namespace {
// The key that ties the fixture together: the support data is registered under it, the supports
// and symbols are made with it, and the caster is given it to find them.
const QString kOwner = QStringLiteral("{support-owner}");

// Adds one model's support data to the picking fixture. The base SetUp has to run first so that
// the uploader is current before a mesh is built. There is no TearDown here: the inherited one
// does the clearing.
struct SupportPicking : Picking {
    SupportData* supports = nullptr;
    void SetUp() override {
        Picking::SetUp();
        supports = new SupportData(kOwner);
        ObjectIdList::Add(SupportDataRegistry(), kOwner, supports);
    }
    // Builds a box mesh and hands it out as a raw pointer. The callers pass it straight to
    // AttachMesh and nothing in the fixture deletes it.
    MeshData* Mesh(const QVector3D& lo, const QVector3D& hi) {
        auto* mesh = new MeshData(QStringLiteral("Support"));
        MeshBuilder().Build(BoxSoup(lo, hi), mesh);
        return mesh;
    }
    SupportObject* AddSupport(int mode, const QVector3D& lo, const QVector3D& hi) {
        auto* object = new SupportObject(new ModelDrawImplementor, kOwner);
        // The object is added under its id before the mesh is attached, since AttachMesh gets only
        // that id to go by.
        supports->AddSupportObject(object, mode, object->GetId());
        supports->AttachMesh(object->GetId(), Mesh(lo, hi));
        return object;
    }
    SymbolObject* AddSymbol(int mode, const QVector3D& lo, const QVector3D& hi) {
        auto* object = new SymbolObject(new ModelDrawImplementor, kOwner);
        supports->AddSymbolObject(object, mode, object->GetId());
        supports->AttachMesh(object->GetId(), Mesh(lo, hi));
        return object;
    }
    // Unlike models, supports need no separate box pass: one Intersect call fills the whole
    // result.
    bool PickSupport(int mode, const QPointF& mouse, PickResult* result,
                     const QString& owner = kOwner) {
        RaycastingSupport caster(mode, owner);
        return caster.Intersect(float(mouse.x()), float(mouse.y()), result);
    }
};
}  // namespace

TEST_F(SupportPicking, NearestSupportOfTheModeWinsWithItsOwnFaceNormal) {
    // The tops are at 5, 9, 14 (hidden) and 22 (another mode), so 9 is the nearest of those that
    // may be picked.
    AddSupport(CONE, {0, 0, 0}, {2, 2, 5});
    SupportObject* upper = AddSupport(CONE, {0, 0, 8}, {2, 2, 9});
    SupportObject* hidden = AddSupport(CONE, {0, 0, 12}, {2, 2, 14});
    hidden->SetVisible(false);
    AddSupport(TREE, {0, 0, 20}, {2, 2, 22});  // another kind
    const QPointF mouse = LookDownAt(1, 1);
    PickResult result;
    ASSERT_TRUE(PickSupport(CONE, mouse, &result));
    EXPECT_EQ(result.ids, QList<QString>{upper->GetId()});
    EXPECT_NEAR(result.point.z(), 9.0f, 1e-3);
    EXPECT_EQ(result.normal, QVector3D(0, 0, 1));
}

TEST_F(SupportPicking, ContactAreaTriesTreeSupportsOnlyWhenNoContactSupportIsHit) {
    SupportObject* contact = AddSupport(CONE, {0, 0, 0}, {2, 2, 5});
    AddSupport(TREE, {0, 0, 10}, {2, 2, 12});
    SupportObject* tree = AddSupport(TREE, {10, 0, 0}, {12, 2, 5});
    PickResult result;
    // A normal that no box face has. It is still there after the hit, which shows that this mode
    // leaves the caller's normal alone.
    result.normal = QVector3D(7, 7, 7);
    ASSERT_TRUE(PickSupport(CONTACTAREA, LookDownAt(1, 1), &result));
    EXPECT_EQ(result.ids, QList<QString>{contact->GetId()});  // though the tree one is nearer
    EXPECT_EQ(result.normal, QVector3D(7, 7, 7));

    // Only the second tree support stands at x = 11, so no contact support is hit and the tree
    // supports get their turn.
    ASSERT_TRUE(PickSupport(CONTACTAREA, LookDownAt(11, 1), &result));
    EXPECT_EQ(result.ids, QList<QString>{tree->GetId()});
    EXPECT_NEAR(result.point.z(), 5.0f, 1e-3);
}

TEST_F(SupportPicking, UserModePicksSymbolsAndOtherModesNothing) {
    // The support's top at 5 is nearer than the symbol's at 3. The symbol still wins because user
    // mode looks at symbols only.
    AddSupport(USER, {0, 0, 0}, {2, 2, 5});
    SymbolObject* symbol = AddSymbol(USER, {0, 0, 0}, {2, 2, 3});
    const QPointF mouse = LookDownAt(1, 1);
    PickResult result;
    ASSERT_TRUE(PickSupport(USER, mouse, &result));
    EXPECT_EQ(result.ids, QList<QString>{symbol->GetId()});
    EXPECT_NEAR(result.point.z(), 3.0f, 1e-3);

    for (int mode : {int(AUTO), int(NOTSUPPORT), 0}) {
        // A fresh result for each mode, so the null id has to come from this call and not from the
        // one before.
        result = PickResult();
        EXPECT_FALSE(PickSupport(mode, mouse, &result)) << mode;
        EXPECT_EQ(result.ids, QList<QString>{QString()});
    }
    // An owner without support data counts as a miss.
    EXPECT_FALSE(PickSupport(USER, mouse, &result, QStringLiteral("{no such model}")));
    EXPECT_EQ(result.ids, QList<QString>{QString()});
}
