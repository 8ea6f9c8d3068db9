// Floors: the floor control's heights and numbering, and the scene's floor
// operations with their undo records.
#include "SceneEditFixture.h"

#include <QSignalSpy>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/FloorObject.h"
#include "Controller/Scene/Floor.h"
#include "Controller/Scene/FloorControl.h"
#include "Controller/Support/SupportControl.h"
#include "Engine/Camera/ViewState.h"
#include "Engine/Raycasting/PickResult.h"
#include "PickTestSupport.h"

using sceneedit::CubeSoup;
using sceneedit::SceneEditFixture;

namespace {
// Every test starts with both floor templates loaded, because a floor's blocks are built from
// those two meshes. The helpers read a floor back from the block matrices and the floor control,
// so the tests compare real geometry with the numbering and the running total.
struct SceneFloors : SceneEditFixture {
    void SetUp() override {
        SceneEditFixture::SetUp();
        ImportTemplates();
    }
    // The corner template first, then the centre one, which sits at x = 32.
    void ImportTemplates() {
        // AddMesh hands each new object's id back through these strings. Only the centre's id is
        // used afterwards, to look the object up and shift it.
        QString corner, centre;
        scene->AddMesh(CubeSoup(7, 6, 25), "floor.floor", corner, true, 0);
        scene->AddMesh(CubeSoup(25, 28, 25), "floor.floor", centre, true, 0);
        static_cast<ModelObject*>(scene->Objects().FindById(centre))->Translate({32, 0, 0});
    }
    FloorControl* Floors() const { return scene->GetFloorControl(); }
    // The lookup gives null for a number that has no floor and does not insert an entry, so
    // callers can test the result, as ExpectSpan does.
    Floor* FloorAt(int n) const { return Floors()->GetFloors().value(n); }
    // Lowest and highest z of a block's 25 mm template mesh in the world.
    static float Bottom(const ModelObject* block) {
        // The template mesh starts at local z 0, so the mapped origin is the block's underside.
        return block->GetMatrix().map(QVector3D()).z();
    }
    // Local z 25 is the template's upper face, so the result includes the stretch the block was
    // given. On a 30 mm floor resting at 0 it maps to 30, a factor of 1.2.
    static float Top(const ModelObject* block) {
        return block->GetMatrix().map(QVector3D(0, 0, 25)).z();
    }
    // A floor is five blocks, four corners and one centre, and each must fill the whole span. The
    // ASSERT lines leave only this helper when they fail; the calling test carries on.
    void ExpectSpan(int n, float bottom, float top) const {
        ASSERT_TRUE(FloorAt(n));
        ASSERT_EQ(FloorAt(n)->Blocks().size(), 5);
        for (const FloorObject* block : FloorAt(n)->Blocks()) {
            EXPECT_NEAR(Bottom(block), bottom, 1e-3) << "floor " << n;
            EXPECT_NEAR(Top(block), top, 1e-3) << "floor " << n;
        }
    }
    void ExpectFloors(int count, int total) const {
        EXPECT_EQ(Floors()->GetFloorCount(), count);
        EXPECT_EQ(Floors()->GetTotal(), total);
    }
};
}  // namespace

TEST_F(SceneFloors, HeightsAreTwentyFiveToAHundredAndAtMostAHundredAndTwentyInAll) {
    // Each row pairs the heights requested in order with whether each is accepted. 60 + 60 and 95
    // + 25 land exactly on the limit of 120 and pass. In the last row 20 and 110 are refused, and
    // the 30 after them is still added, so a refusal leaves no trace.
    struct Case {
        QList<int> heights;
        QList<bool> added;
    } cases[] = {
        {{24}, {false}},          {{101}, {false}},           {{25}, {true}},
        {{100}, {true}},          {{100, 20}, {true, false}}, {{100, 20, 25}, {true, false, false}},
        {{60, 60}, {true, true}}, {{95, 25}, {true, true}},   {{20, 110, 30}, {false, false, true}},
    };
    for (const Case& c : cases) {
        // Each row needs a scene with no floors, since the limit applies to the sum. The templates
        // are imported again after the reset, before any floor is added.
        scene->ResetScene();
        scene->EnsureSceneInitialized();
        ImportTemplates();
        int total = 0;
        for (int i = 0; i < c.heights.size(); ++i) {
            const int count = Floors()->GetFloorCount();
            scene->AddFloor(c.heights[i]);
            // The count is compared with its value just before the call, so a refused height must
            // leave it unchanged.
            EXPECT_EQ(Floors()->GetFloorCount(), count + (c.added[i] ? 1 : 0))
                << "height " << c.heights[i];
            if (c.added[i]) total += c.heights[i];
        }
        EXPECT_EQ(Floors()->GetTotal(), total);
    }
    // 100 + 20 is refused only because 20 is too low; 100 then leaves room
    // for exactly 20 mm, which no floor can be.
    EXPECT_EQ(Floors()->AddFloor(24), nullptr);
}

TEST_F(SceneFloors, FloorsStackAndTellWhichFloorAModelStandsOn) {
    scene->AddFloor(30);
    scene->AddFloor(40);
    ExpectSpan(1, 0, 30);
    ExpectSpan(2, 30, 70);
    // Total height adds up the floors from the bottom through the given number, here 30 + 40,
    // while GetFloorHeight gives one floor's own height. Number 0 and a number above the count
    // both give 0.
    EXPECT_EQ(Floors()->GetTotalHeight(2), 70);
    EXPECT_EQ(scene->GetFloorsHeight(0), 0);
    EXPECT_EQ(scene->GetFloorsHeight(2), 70);
    EXPECT_EQ(scene->GetFloorHeight(2), 40);
    EXPECT_EQ(scene->GetFloorHeight(3), 0);
    EXPECT_EQ(scene->GetFloorHeight(0), 0);
    // The centre template is copied once, with no x offset; the corners at
    // the four offsets.
    QList<float> xs;
    for (const FloorObject* block : FloorAt(1)->Blocks())
        xs << block->GetMatrix().map(QVector3D()).x();
    // Corner blocks are 7 wide, so an offset of 57 puts their far side at x = 64. The comparison
    // also fixes the block order, on which picking a corner by index relies.
    EXPECT_EQ(xs, (QList<float>{0, 57, 0, 57, 0}));

    struct Case {
        float bottom;
        int floor;
    } cases[] = {{30, 1}, {29.9f, 0}, {70, 2}, {100, 2}, {0, 0}};
    // A model belongs to the highest floor whose top is not above its underside. With tops at 30
    // and 70, a bottom at exactly 30 gives floor 1, 29.9 still gives the ground, and 100 gives
    // floor 2 because nothing higher exists.
    for (const Case& c : cases) {
        ModelObject* cube = AddCube(5, {1, 1, c.bottom});
        EXPECT_EQ(Floors()->FindFloorIndex(cube), c.floor) << c.bottom;
        EXPECT_EQ(cube->GetFloorIndex(), c.floor) << "kept by the scene at " << c.bottom;
    }
}

// The new top is at 30. A cube with its underside at 29 is 1 mm short and is lifted onto the
// floor; one at 25 is 5 mm short and stays where it is, still counted as on the ground.
TEST_F(SceneFloors, ANewFloorLiftsModelsJustBelowItsTopAndUndoLowersThemAgain) {
    ModelObject* near = AddCube(5, {1, 1, 29});
    ModelObject* far = AddCube(5, {20, 1, 25});
    scene->AddFloor(30);
    EXPECT_NEAR(Min(near).z(), 30.0f, 1e-4) << "landed, then raised onto the floor";
    EXPECT_EQ(near->GetFloorIndex(), 1);
    EXPECT_NEAR(Min(far).z(), 25.0f, 1e-4);
    EXPECT_EQ(far->GetFloorIndex(), 0);

    undo->Undo(false);
    ExpectFloors(0, 0);
    // The undone floor is no longer counted, yet its blocks still exist and are merely hidden. It
    // is reached through AllFloors, which still lists it.
    for (const FloorObject* block : Floors()->AllFloors().first()->Blocks()) {
        EXPECT_FALSE(block->IsVisible());
    }
    EXPECT_NEAR(Min(near).z(), 29.0f, 1e-4);
    EXPECT_EQ(near->GetFloorIndex(), 0);

    undo->Redo(false);
    ExpectFloors(1, 30);
    EXPECT_NEAR(Min(near).z(), 30.0f, 1e-4);
    EXPECT_EQ(near->GetFloorIndex(), 1);
    ExpectSpan(1, 0, 30);
}

// Raising floor 1 from 30 to 50 shifts everything resting on it by the difference of 20: floor 2
// now spans 50 to 90, and the cubes go from 30 to 50 and from 70 to 90. The cube on the ground
// does not move.
TEST_F(SceneFloors, ChangingAHeightMovesEverythingAboveAndIsUndoneCompletely) {
    scene->AddFloor(30);
    scene->AddFloor(40);
    ModelObject* first = AddCube(5, {1, 1, 30});
    ModelObject* second = AddCube(5, {20, 1, 70});
    ModelObject* ground = AddCube(5, {40, 1, 0});
    scene->SetFloorHeight(1, 50);
    ExpectFloors(2, 90);
    ExpectSpan(1, 0, 50);
    ExpectSpan(2, 50, 90);
    EXPECT_NEAR(Min(first).z(), 50.0f, 1e-4);
    EXPECT_NEAR(Min(second).z(), 90.0f, 1e-4);
    EXPECT_NEAR(Min(ground).z(), 0.0f, 1e-4);

    undo->Undo(false);
    ExpectFloors(2, 70);
    EXPECT_EQ(FloorAt(1)->Height(), 30);
    ExpectSpan(1, 0, 30);
    ExpectSpan(2, 30, 70);
    EXPECT_NEAR(Min(first).z(), 30.0f, 1e-4);
    EXPECT_NEAR(Min(second).z(), 70.0f, 1e-4);

    // A change after the undo starts from the restored height.
    scene->SetFloorHeight(1, 60);
    ExpectSpan(1, 0, 60);
    ExpectFloors(2, 100);
}

// In the first row floor 2 used to end at 55, and the cube on floor 1 rises from 30 to 60, beyond
// that old top. Working out its floor from the old heights halfway through would put it on floor 2
// and could move it twice.
TEST_F(SceneFloors, AModelKeepsItsFloorWhenAFloorBelowOrUnderItGrows) {
    // A growth at least as large as the floor above lifts a model past the
    // old top of that floor; it still moves once and stays on its floor.
    struct Case {
        // Third row: the cube on floor 2 ends at 60 + 25 = 85. Last row: only the floor above the
        // cube grows, so it stays at 25. The row that grows to 95 reaches the limit of 120
        // exactly.
        QList<int> heights;
        int floor;  // the cube stands on it
        int grown;  // this floor
        int height;
        float z;  // where the cube ends
    } cases[] = {
        {{30, 25}, 1, 1, 60, 60},     {{30, 25}, 1, 1, 50, 50}, {{30, 25}, 2, 1, 60, 85},
        {{25, 25}, 1, 1, 95, 95},     {{30, 25}, 0, 1, 60, 0},  {{25, 25, 25}, 2, 2, 60, 85},
        {{25, 25, 25}, 1, 2, 60, 25},
    };
    for (const Case& c : cases) {
        scene->ResetScene();
        scene->EnsureSceneInitialized();
        ImportTemplates();
        for (int h : c.heights) scene->AddFloor(h);
        ModelObject* cube = AddCube(5, {1, 1, float(Floors()->GetTotalHeight(c.floor))});
        ASSERT_EQ(cube->GetFloorIndex(), c.floor);
        scene->SetFloorHeight(c.grown, c.height);
        EXPECT_NEAR(Min(cube).z(), c.z, 1e-4) << "floor " << c.grown << " to " << c.height;
        EXPECT_EQ(cube->GetFloorIndex(), c.floor) << "floor " << c.grown << " to " << c.height;
        undo->Undo(false);
        // The expected height is read after the undo, so the cube and the floor totals must both
        // have returned to their old values. For the third row that is 55.
        EXPECT_NEAR(Min(cube).z(), float(Floors()->GetTotalHeight(c.floor)), 1e-4);
        EXPECT_EQ(cube->GetFloorIndex(), c.floor);
    }
}

TEST_F(SceneFloors, BlocksHaveTheirBoxesAndArePickedInFrontOfAModelBehindThem) {
    scene->AddFloor(30);
    // The second corner block spans 57..64 x 0..6; its box follows its
    // height through a change and its undo.
    const FloorObject* corner = FloorAt(1)->Blocks()[1];
    const auto expectBox = [&](float top) {
        // The box is built from its maximum corner first, then its minimum.
        EXPECT_EQ(corner->GetBoundingBox(), BoundingBox({64, 6, top}, {57, 0, 0}));
    };
    expectBox(30);
    scene->SetFloorHeight(1, 50);
    expectBox(50);
    undo->Undo(false);
    expectBox(30);
    // No model has been added yet, so the 30 can only come from the floor's blocks.
    EXPECT_EQ(scene->GetModelsBoundingBox().GetMax().z(), 30.0f) << "the blocks count";

    // Seen from the front, the block hides a cube standing behind it.
    ModelObject* cube = AddCube(4, {58, 20, 5});
    // The line of sight runs along y at x 60 and z 8. It meets the block's front face at y 0
    // before it can reach the cube at y 20, which is why the picked point must have y 0.
    const ViewState view = picktest::LookingAt({60, -200, 8}, {60, 0, 8});
    ViewState::SetCurrent(view);
    const QPointF mouse = picktest::MouseOnRay({60, 0, 8}, view);
    PickResult result;
    const bool hit = scene->PickModel(float(mouse.x()), float(mouse.y()), &result);
    // The current view is shared state. It is put back before the assertions, since a failing
    // ASSERT returns at once and would leave this view set for later tests.
    ViewState::SetCurrent(ViewState());
    ASSERT_TRUE(hit);
    ASSERT_EQ(result.ids.size(), 1);
    EXPECT_EQ(result.ids.first(), corner->GetId());
    EXPECT_NE(result.ids.first(), cube->GetId());
    EXPECT_NEAR(result.point.y(), 0.0f, 1e-3);
}

TEST_F(SceneFloors, RemovingAFloorTakesItsModelsAndUndoBringsEverythingBack) {
    scene->AddFloor(30);
    scene->AddFloor(40);
    ModelObject* onFirst = AddCube(5, {1, 1, 30});
    ModelObject* onSecond = AddCube(5, {20, 1, 70});
    SupportObject* support = AddSupport(onSecond);
    const QVector3D supportAt = support->GetBehavior()->GetPosition();
    // The block lists are taken before the removal, because afterwards number 1 refers to the
    // former second floor. They also let the undo be checked for bringing back the same block
    // objects, not new copies.
    const QList<FloorObject*> firstBlocks = FloorAt(1)->Blocks();
    const QList<FloorObject*> secondBlocks = FloorAt(2)->Blocks();
    scene->RemoveFloor(1);
    ExpectFloors(1, 40);
    EXPECT_EQ(Floors()->GetFloors().size(), 1);
    for (const FloorObject* block : firstBlocks) EXPECT_FALSE(block->IsVisible());
    EXPECT_FALSE(onFirst->IsVisible());
    // The 40 mm floor drops by the removed 30 and becomes number 1. Its cube goes from 70 to 40,
    // and the support on that cube drops by the same 30.
    ExpectSpan(1, 0, 40);
    EXPECT_NEAR(Min(onSecond).z(), 40.0f, 1e-4);
    EXPECT_EQ(onSecond->GetFloorIndex(), 1);
    EXPECT_EQ(support->GetBehavior()->GetPosition(), supportAt - QVector3D(0, 0, 30));

    undo->Undo(false);
    ExpectFloors(2, 70);
    EXPECT_EQ(FloorAt(1)->Blocks(), firstBlocks);
    EXPECT_EQ(FloorAt(2)->Blocks(), secondBlocks);
    for (const FloorObject* block : firstBlocks) EXPECT_TRUE(block->IsVisible());
    ExpectSpan(1, 0, 30);
    ExpectSpan(2, 30, 70);
    EXPECT_TRUE(onFirst->IsVisible());
    EXPECT_EQ(onFirst->GetFloorIndex(), 1);
    EXPECT_NEAR(Min(onSecond).z(), 70.0f, 1e-4);
    EXPECT_EQ(onSecond->GetFloorIndex(), 2);
    EXPECT_EQ(support->GetBehavior()->GetPosition(), supportAt);

    undo->Redo(false);
    ExpectFloors(1, 40);
    EXPECT_FALSE(onFirst->IsVisible());
    EXPECT_NEAR(Min(onSecond).z(), 40.0f, 1e-4);

    // Discarded done, the record deletes the floor's blocks and models; the
    // floor control forgets the blocks.
    const QString id = onFirst->GetId();
    undo->Clear(false);
    EXPECT_FALSE(scene->IsInScene(id));
    EXPECT_EQ(Floors()->AllFloors().first()->Blocks().size(), 0);
    scene->AddFloor(25);
    // The remaining 40 plus the new 25 make 65, so the emptied floor adds nothing to the total.
    ExpectFloors(2, 65);
}

TEST_F(SceneFloors, RemovingTheTopFloorOnlyHidesItAndHidingCountsAFloorOnce) {
    scene->AddFloor(30);
    scene->AddFloor(40);
    scene->RemoveFloor(2);
    ExpectFloors(1, 30);
    EXPECT_TRUE(Floors()->GetFloors().contains(2));
    EXPECT_EQ(scene->GetFloorHeight(2), 0);
    EXPECT_EQ(Floors()->GetTotalHeight(2), 30) << "floors above the count add nothing";

    int deleted = 0;
    QObject::connect(scene.get(), &SceneManager::signalDeleteFloor, [&] { ++deleted; });
    const QList<FloorObject*> blocks = FloorAt(1)->Blocks();
    // Hiding the first block already takes the floor out of the count. The other four must not
    // lower it again or send another signal, so the totals are checked after each one.
    for (FloorObject* block : blocks) {
        block->SetVisible(false);
        ExpectFloors(0, 0);
    }
    EXPECT_EQ(deleted, 1);
}

TEST_F(SceneFloors, MovingToAFloorKeepsTheHeightAboveItAndTakesTheSupports) {
    scene->AddFloor(30);
    scene->AddFloor(40);
    // The cube floats 2 mm above the top of floor 1. Moving to floor 2 keeps that gap, giving 70 +
    // 2 = 72, and the support moves by the same 40.
    ModelObject* cube = AddCube(5, {1, 1, 32});
    SupportObject* support = AddSupport(cube);
    const QVector3D supportAt = support->GetBehavior()->GetPosition();
    ASSERT_EQ(cube->GetFloorIndex(), 1);
    scene->MoveToFloor(2);
    EXPECT_NEAR(Min(cube).z(), 72.0f, 1e-4);
    EXPECT_EQ(cube->GetFloorIndex(), 2);
    EXPECT_EQ(support->GetBehavior()->GetPosition(), supportAt + QVector3D(0, 0, 40));
    undo->Undo(false);
    EXPECT_NEAR(Min(cube).z(), 32.0f, 1e-4);
    EXPECT_EQ(cube->GetFloorIndex(), 1);
    EXPECT_EQ(support->GetBehavior()->GetPosition(), supportAt);
}

TEST_F(SceneFloors, SupportModesShowOnlyTheEditedModelsFloor) {
    scene->AddFloor(30);
    ModelObject* ground = AddCube(5, {40, 1, 0});
    ModelObject* edited = AddCube(5, {1, 1, 30});
    // The plate box is expected to be the first object in the scene; the cast depends on that
    // order.
    SimpleObject* plateBox = static_cast<SimpleObject*>(scene->Objects().Objects().first());
    Select({edited});
    scene->ChangeSupportMode(USER);
    EXPECT_FALSE(ground->IsVisible());
    for (const FloorObject* block : FloorAt(1)->Blocks()) EXPECT_FALSE(block->IsVisible());
    EXPECT_TRUE(edited->IsVisible());
    EXPECT_FALSE(scene->Gumball()->IsVisible());
    // The plate is raised to the top of floor 1, the level the edited model stands on, and returns
    // to 0 when the mode is left.
    EXPECT_EQ(plateBox->GetImplementor()->Position(), QVector3D(0, 0, 30));

    scene->ChangeSupportMode(CONE);
    EXPECT_FALSE(ground->IsVisible());
    // Going straight from one support mode to another keeps the same objects hidden: the floor's
    // five blocks and the ground cube.
    EXPECT_EQ(scene->SupportHiddenObjects().size(), 6);

    scene->ChangeSupportMode(NOTSUPPORT);
    EXPECT_TRUE(ground->IsVisible());
    for (const FloorObject* block : FloorAt(1)->Blocks()) EXPECT_TRUE(block->IsVisible());
    EXPECT_TRUE(scene->Gumball()->IsVisible());
    EXPECT_EQ(plateBox->GetImplementor()->Position(), QVector3D(0, 0, 0));
    EXPECT_TRUE(scene->SupportHiddenObjects().isEmpty());

    // Leaving again, or resetting while editing, deletes nothing.
    scene->ChangeSupportMode(USER);
    const QString id = ground->GetId();
    // Deferred deletions normally wait for the event loop. Flushing them here makes any pending
    // deletion happen before the lookup by id.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(scene->IsInScene(id));
}

// Two reasons for being hidden overlap here: the support mode hides the other floors, and an
// undone paste hides its copy. Leaving the mode may lift only the first, so it cannot simply show
// again everything it hid on entry.
TEST_F(SceneFloors, AMainStackStepInTheAutomaticModeStaysDoneWhenTheModeIsLeft) {
    scene->AddFloor(30);
    ModelObject* ground = AddCube(5, {40, 1, 0});
    ModelObject* edited = AddCube(5, {1, 1, 30});
    Select({ground});
    scene->Copy();
    scene->Paste();
    ModelObject* copy = nullptr;
    // The pasted model is found by elimination, as the one that is neither of the two cubes added
    // above.
    for (ModelObject* m : scene->GetModelObjects(true))
        if (m != ground && m != edited) copy = m;
    ASSERT_TRUE(copy);
    Select({edited});
    scene->ChangeSupportMode(AUTO);
    ASSERT_FALSE(copy->IsVisible()) << "hidden with its floor";
    scene->Undo();  // the paste, on the main stack in this mode
    EXPECT_FALSE(copy->IsVisible());
    EXPECT_FALSE(ground->IsVisible()) << "the other floor stays hidden";
    scene->ChangeSupportMode(NOTSUPPORT);
    EXPECT_FALSE(copy->IsVisible()) << "the undone paste stays undone";
    EXPECT_TRUE(ground->IsVisible());

    // And a step redone in the mode stays done.
    scene->ChangeSupportMode(AUTO);
    scene->Redo();
    EXPECT_FALSE(copy->IsVisible()) << "its floor is hidden";
    scene->ChangeSupportMode(NOTSUPPORT);
    EXPECT_TRUE(copy->IsVisible());
}

TEST_F(SceneFloors, ListenersCountingTheFloorSignalsStayRightThroughUndoRedoAndReset) {
    QSignalSpy added(scene.get(), &SceneManager::signalAddFloor);
    QSignalSpy removed(scene.get(), &SceneManager::signalDeleteFloor);
    // A listener that adds one for each added signal and takes one off for each removed signal
    // holds this number.
    const auto told = [&] { return added.count() - removed.count(); };
    // The check follows each step, so a missing or doubled signal is reported under the name of
    // the step that caused it. The floor count runs 1, 2, 1, 2, 1, 2, 1 and ends at 0 after the
    // reset, which must therefore announce the floor still standing.
    const auto step = [&](const char* what, auto&& action) {
        action();
        EXPECT_EQ(told(), Floors()->GetFloorCount()) << what;
    };
    step("add", [&] { scene->AddFloor(30); });
    step("add", [&] { scene->AddFloor(40); });
    step("undo add", [&] { scene->Undo(); });
    step("redo add", [&] { scene->Redo(); });
    step("remove the lower", [&] { scene->RemoveFloor(1); });
    step("undo remove", [&] { scene->Undo(); });
    step("redo remove", [&] { scene->Redo(); });
    step("reset", [&] { scene->ResetScene(); });
    EXPECT_EQ(told(), 0);
}
