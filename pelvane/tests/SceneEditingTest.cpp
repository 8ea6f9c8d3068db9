// Editing operations of the scene manager and the undo records they leave.
#include <QtMath>

#include "SceneEditFixture.h"

#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportControl.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"

using sceneedit::SceneEditFixture;

namespace {
// Reads the main undo stack. QUndoStack counts commands that are undone but can still be redone,
// so an Undo by itself changes neither answer.
struct SceneEditing : SceneEditFixture {
    int MainCount() const { return undo->MainStack()->count(); }
    QString LastText() const {
        const QUndoStack* stack = undo->MainStack();
        return stack->count() ? stack->command(stack->count() - 1)->text() : QString();
    }
};
}  // namespace

TEST_F(SceneEditing, MovesStopAtTheBoundaryFiftyMillimetresBeyondThePlate) {
    const float edge = float(SceneSetting::Instance()->PlatformWidth()) + 50.0f;
    // The limit looks at where the model stands before the step. From edge - 1 a step of 5 is kept
    // whole and ends at edge + 4; from edge + 3 the same step ends on the edge, a change of -3.
    struct Case {
        float maxX;
        double dx;
        float expected;
    } cases[] = {
        {20.0f, 5.0, 5.0f},          // inside: kept
        {edge - 1.0f, 5.0, 5.0f},    // may cross while inside
        {edge, 5.0, 0.0f},           // on the boundary: no further
        {edge + 3.0f, 5.0, -3.0f},   // beyond: pulled back onto it
        {edge + 3.0f, -5.0, -5.0f},  // moving back inside is free
    };
    ModelObject* cube = AddCube(10);
    for (const Case& c : cases) {
        // Translate on the object itself is not held at the boundary, so it can set up the
        // starting places beyond it.
        cube->Translate(QVector3D(c.maxX - Max(cube).x(), 0, 0));
        const float before = Max(cube).x();
        scene->Move(c.dx, 0, 0, MOVING);
        EXPECT_NEAR(Max(cube).x() - before, c.expected, 1e-4) << "max x " << c.maxX;
    }
    EXPECT_EQ(MainCount(), 0) << "moving alone records nothing";
}

// PRESS keeps the starting state, MOVING changes the model, and RELEASE turns the difference into
// one record. Move, Rotation and Scale share this signature, so one loop drives all three through
// a member pointer.
TEST_F(SceneEditing, EachThreePhaseEditRecordsOneCommandOnRelease) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    struct Case {
        void (SceneManager::*edit)(double, double, double, UiAction);
        double x, y, z;
        const char* text;
    } cases[] = {
        {&SceneManager::Move, 3, 4, 0, "Move"},
        {&SceneManager::Rotation, 0, 0, 30, "Rotate"},
        {&SceneManager::Scale, 2, 1, 1, "Scale"},
    };
    for (const Case& c : cases) {
        // The Redo that ends each round leaves the edit in place, so the next case starts from the
        // moved, then the rotated cube.
        const QMatrix4x4 start = cube->GetMatrix();
        (scene.get()->*c.edit)(0, 0, 0, PRESS);
        (scene.get()->*c.edit)(c.x, c.y, c.z, MOVING);
        const QMatrix4x4 end = cube->GetMatrix();
        EXPECT_NE(start, end) << c.text;
        const int count = MainCount();
        (scene.get()->*c.edit)(0, 0, 0, RELEASE);
        ASSERT_EQ(MainCount(), count + 1) << c.text;
        EXPECT_EQ(LastText(), c.text);
        // A saved state left here would let a later RELEASE without a PRESS record something.
        EXPECT_TRUE(scene->SavedStates().isEmpty());
        undo->Undo(false);
        EXPECT_TRUE(qFuzzyCompare(cube->GetMatrix(), start)) << c.text;
        undo->Redo(false);
        EXPECT_TRUE(qFuzzyCompare(cube->GetMatrix(), end)) << c.text;
    }
}

TEST_F(SceneEditing, PressThenReleaseRecordsTheSameStateAndReleaseAloneNothing) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    // Without a PRESS there is no saved state to compare with, so nothing is pushed.
    scene->Move(0, 0, 0, RELEASE);
    EXPECT_EQ(MainCount(), 0);
    const QMatrix4x4 start = cube->GetMatrix();
    // A press and release with no movement between them still makes a record; undoing it must
    // leave the matrix exactly as it was.
    scene->Rotation(0, 0, 0, PRESS);
    scene->Rotation(0, 0, 0, RELEASE);
    ASSERT_EQ(MainCount(), 1);
    undo->Undo(false);
    EXPECT_EQ(cube->GetMatrix(), start);
}

TEST_F(SceneEditing, SupportsFollowLevelChangesAndAreHiddenByTilts) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    SupportObject* support = AddSupport(cube);
    const QVector3D at = support->GetBehavior()->GetPosition();

    // A lift of 0.1 mm stays within the 0.2 mm that supports tolerate, so the support moves along
    // in all three axes.
    scene->Move(2, 0, 0.1, MOVING);
    EXPECT_EQ(support->GetBehavior()->GetPosition(), at + QVector3D(2, 0, 0.1f));
    EXPECT_TRUE(support->IsVisible());

    // A turn about z keeps every height of the model, so its supports still fit and turn with it.
    scene->Rotation(0, 0, 30, MOVING);
    EXPECT_TRUE(support->IsVisible());
    EXPECT_FALSE(support->GetBehavior()->GetRotationMatrix().isIdentity());
    EXPECT_NEAR(Min(cube).z(), 0.0f, 1e-4) << "a model on the platform stays on it";

    // A tilt about x changes which parts of the model hang over the plate. The supports are
    // hidden, and the cube is set down again so that its lowest point is back at 0.
    scene->Rotation(10, 0, 0, MOVING);
    EXPECT_FALSE(support->IsVisible());
    EXPECT_TRUE(support->IsHidden());
    EXPECT_NEAR(Min(cube).z(), 0.0f, 1e-4);

    // The first support is already hidden by the tilt, so the lift needs a fresh, visible one to
    // show its effect.
    SupportObject* second = AddSupport(cube);
    scene->Move(0, 0, 0.3, MOVING);
    EXPECT_FALSE(second->IsVisible()) << "a lift beyond 0.2 mm hides the supports";
}

TEST_F(SceneEditing, UndoingAMoveBringsBackTheSupportsItHid) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    SupportObject* support = AddSupport(cube);
    SymbolObject* symbol = AddSymbol(cube);
    const QVector3D at = support->GetBehavior()->GetPosition();
    scene->Move(0, 0, 0, PRESS);
    scene->Move(0, 0, 5, MOVING);
    // Hidden by hand between PRESS and RELEASE, not by the move. Undo must show the symbol again
    // too, so the marks it restores are those from the time of the PRESS.
    symbol->SetHidden(true);
    scene->Move(0, 0, 0, RELEASE);
    ASSERT_FALSE(support->IsVisible());
    undo->Undo(false);
    EXPECT_TRUE(support->IsVisible());
    EXPECT_EQ(support->GetBehavior()->GetPosition(), at);
    EXPECT_FALSE(symbol->IsHidden());
    EXPECT_NEAR(Min(cube).z(), 0.0f, 1e-4);
}

TEST_F(SceneEditing, ScalingOnTheBaseStaysOnItAndZeroFactorsAreIgnored) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    scene->Scale(2, 2, 2, MOVING);
    EXPECT_NEAR(Max(cube).z() - Min(cube).z(), 20.0f, 1e-3);
    EXPECT_NEAR(Min(cube).z(), 0.0f, 1e-4);
    const QMatrix4x4 before = cube->GetMatrix();
    // A zero factor would flatten the cube into a matrix without an inverse, from which no later
    // scale could bring it back. The call leaves the matrix exactly as it was.
    scene->Scale(0, 1, 1, MOVING);
    EXPECT_EQ(cube->GetMatrix(), before);
}

TEST_F(SceneEditing, LandAndResetsRecordOnlyWhenThereIsSomethingToReset) {
    // Starts 7 mm above the plate, so that landing has something to do.
    ModelObject* cube = AddCube(10, {5, 5, 7});
    scene->LandToBase();
    EXPECT_NEAR(Min(cube).z(), 0.0f, 1e-4);
    EXPECT_EQ(MainCount(), 0) << "landing is not recorded";

    scene->ResetRotation();
    scene->ResetScale();
    EXPECT_EQ(MainCount(), 0) << "nothing to reset";

    // These edits go straight to the object and leave no record, so the two resets below are the
    // first entries on the stack.
    cube->RotateByAngles({30, 0, 0});
    cube->SetScale({2, 2, 2});
    const QMatrix4x4 edited = cube->GetMatrix();
    scene->ResetRotation();
    EXPECT_EQ(LastText(), "Reset Rotate");
    EXPECT_TRUE(cube->GetBehavior()->GetRotationMatrix().isIdentity());
    scene->ResetScale();
    EXPECT_EQ(LastText(), "Reset Scale");
    EXPECT_NEAR(Max(cube).z() - Min(cube).z(), 10.0f, 1e-3);
    EXPECT_NEAR(Min(cube).z(), 0.0f, 1e-4);
    // The first Undo takes back the scale reset, the second the rotation reset; together they must
    // return to the matrix that had both edits.
    undo->Undo(false);
    undo->Undo(false);
    EXPECT_TRUE(qFuzzyCompare(cube->GetMatrix(), edited));
}

TEST_F(SceneEditing, FaceToBaseTurnsThePointedFaceDown) {
    ModelObject* cube = AddCube(10, {5, 5, 0});
    scene->FaceSelectionToBase();
    EXPECT_EQ(MainCount(), 0) << "no face pointed at yet";

    // The second argument is the direction the face looks in. Straight down means it already lies
    // on the plate, so there is no turn to record.
    scene->PointArrowAlong({10, 10, 10}, {0, 0, -1});
    scene->FaceSelectionToBase();
    EXPECT_EQ(MainCount(), 0) << "the face already lies on the platform";

    // Up is exactly opposite to down, so the two directions do not define a turning axis. The
    // expected result is half a turn about x.
    scene->PointArrowAlong({10, 10, 10}, {0, 0, 1});
    scene->FaceSelectionToBase();
    ASSERT_EQ(MainCount(), 1);
    EXPECT_EQ(LastText(), "Facetobase");
    QMatrix4x4 half;
    half.rotate(-180, 1, 0, 0);
    EXPECT_TRUE(qFuzzyCompare(cube->GetBehavior()->GetRotationMatrix(), half));
    EXPECT_NEAR(Min(cube).z(), 0.0f, 1e-4);

    scene->PointArrowAlong({10, 10, 10}, {1, 0, 0});
    scene->FaceSelectionToBase();
    // The whole rotation now holds the half turn and the new one. The half turn about x leaves the
    // x direction as it was, so mapping (1, 0, 0) through both shows where the pointed side face
    // went.
    const QVector3D down = cube->GetBehavior()->GetRotationMatrix().mapVector({1, 0, 0});
    EXPECT_NEAR(down.z(), -1.0f, 1e-4) << "a side face turns down";
}

TEST_F(SceneEditing, FaceToBaseLaysFacesFlatWithoutMirroring) {
    // Float normals of faces at every whole degree from down, and one a hair
    // off straight up.
    QList<QVector3D> normals{QVector3D(1e-7f, 1e-7f, 1)};
    for (int degrees = 1; degrees < 180; ++degrees) {
        const float a = float(qDegreesToRadians(double(degrees)));
        // The angle is measured from straight down: 0 degrees would give (0, 0, -1), 90 gives (0,
        // 1, 0), and 179 is almost straight up.
        normals << QVector3D(0, std::sin(a), -std::cos(a));
    }
    ModelObject* cube = AddCube(10, {5, 5, 0});
    for (const QVector3D& n : normals) {
        // With the rotation reset, the world normal handed to the arrow is also the model's own
        // normal, so the rotation read afterwards can be applied to n directly.
        scene->ResetRotation();
        scene->PointArrowAlong({10, 10, 10}, n);
        scene->FaceSelectionToBase();
        const QMatrix4x4 r = cube->GetBehavior()->GetRotationMatrix();
        // A rotation has determinant 1 and a mirroring matrix a negative one. A mirror could also
        // bring the face down, so the angle check below would not notice it.
        EXPECT_GT(r.determinant(), 0.0) << "no mirror image for z " << n.z();
        const QVector3D turned = r.mapVector(n);
        // -z of the turned normal is the cosine of its angle to straight down. Rounding can push
        // it slightly past 1, where acos gives NaN, hence the clamp.
        const double off = qRadiansToDegrees(std::acos(std::clamp(-turned.z(), -1.0f, 1.0f)));
        EXPECT_LT(off, 0.1) << "the face lies on the plate, z " << n.z();
    }
}

TEST_F(SceneEditing, ArrowAndGumballAreNeverVisibleTogether) {
    AddCube(10);
    scene->SetArrowMode(true);
    EXPECT_TRUE(scene->Arrow()->IsVisible());
    EXPECT_FALSE(scene->Gumball()->IsVisible());
    // Leaving arrow mode has to bring the gumball back by itself; no other call shows it here.
    scene->SetArrowMode(false);
    EXPECT_FALSE(scene->Arrow()->IsVisible());
    EXPECT_TRUE(scene->Gumball()->IsVisible());
}

TEST_F(SceneEditing, PasteMakesPlacedCopiesWithSupportsInOneEntry) {
    ModelObject* a = AddCube(10, {2, 2, 0});
    ModelObject* b = AddCube(8, {20, 2, 0});
    // Only supports with a mesh are copied.
    SupportObject* support = AddSupport(a);
    auto* mesh = new MeshData(QStringLiteral("Support"));
    MeshBuilder().Build(sceneedit::CubeSoup(1, 1, 1), mesh);
    ObjectIdList::Find(SupportDataRegistry(), a->GetId())->AttachMesh(support->GetId(), mesh);
    // Adding b left it selected alone, so both are selected again before copying.
    Select({a, b});
    scene->Copy();
    // In list order: the later import first.
    EXPECT_EQ(scene->ClipboardIds(), (QList<QString>{b->GetId(), a->GetId()}));
    scene->Paste();
    ASSERT_EQ(MainCount(), 1);
    EXPECT_EQ(LastText(), "Copy");
    const QList<ModelObject*> models = scene->GetModelObjects(true);
    ASSERT_EQ(models.size(), 4);
    ModelObject* copyOfA = nullptr;
    for (ModelObject* m : models) {
        // The copies have new ids, so a's copy is told by its size: a is 10 mm wide and b 8, and 9
        // lies between them.
        if (m != a && m != b && m->GetBoundingBox().SizeX() > 9.0) copyOfA = m;
    }
    ASSERT_TRUE(copyOfA);
    EXPECT_EQ(
        ObjectIdList::Find(SupportDataRegistry(), copyOfA->GetId())->GetSupportObjects(USER).size(),
        1);
    for (int i = 0; i < models.size(); ++i) {
        for (int j = i + 1; j < models.size(); ++j) {
            const BoundingBox p = models[i]->GetBoundingBox(), q = models[j]->GetBoundingBox();
            // Apart on either x or y is enough, since all models stand on the plate. Touching
            // edges count as apart.
            const bool apart = p.GetMax().x() <= q.GetMin().x() ||
                               q.GetMax().x() <= p.GetMin().x() ||
                               p.GetMax().y() <= q.GetMin().y() || q.GetMax().y() <= p.GetMin().y();
            EXPECT_TRUE(apart) << "models " << i << " and " << j << " overlap";
        }
        EXPECT_NEAR(models[i]->GetBoundingBox().GetMin().z(), 0.0f, 1e-4);
    }

    // One Undo takes back both copies, because the whole paste is a single entry.
    undo->Undo(false);
    EXPECT_EQ(scene->GetModelObjects(true).size(), 2);
    undo->Redo(false);
    EXPECT_EQ(scene->GetModelObjects(true).size(), 4);

    // The clipboard keeps its ids; an id no longer registered is skipped.
    const QString gone = b->GetId();
    Select({b});
    scene->Delete();
    // Dropping the removal record deletes b for good, while its id stays on the clipboard. Of the
    // four visible models three are left, and pasting a alone makes four again.
    undo->Clear(false);
    ASSERT_FALSE(ObjectIdList::Contains(ModelDataRegistry(), gone));
    scene->Paste();
    EXPECT_EQ(scene->GetModelObjects(true).size(), 4);
    EXPECT_EQ(MainCount(), 1);
}

TEST_F(SceneEditing, ACopyDeletedForGoodTakesItsSupportsOutOfTheSceneList) {
    ModelObject* a = AddCube(10, {2, 2, 0});
    SupportObject* support = AddSupport(a);
    auto* mesh = new MeshData(QStringLiteral("Support"));
    MeshBuilder().Build(sceneedit::CubeSoup(1, 1, 1), mesh);
    ObjectIdList::Find(SupportDataRegistry(), a->GetId())->AttachMesh(support->GetId(), mesh);
    scene->Copy();
    scene->Paste();
    // Ids are kept rather than pointers, because the supports are destroyed before the last
    // lookup.
    QList<QString> copied;
    for (ModelObject* m : scene->GetModelObjects(true)) {
        if (m == a) continue;
        for (SupportObject* s :
             ObjectIdList::Find(SupportDataRegistry(), m->GetId())->GetSupportObjects(USER))
            copied << s->GetId();
    }
    ASSERT_EQ(copied.size(), 1);
    ASSERT_NE(scene->Objects().FindById(copied[0]), nullptr);
    // Undone, then any new record deletes the copy and its supports.
    undo->Undo(false);
    Select({a});
    // The full press, move and release is what pushes a record. That push discards the undone
    // paste, and with it the copy and its supports.
    scene->Move(0, 0, 0, PRESS);
    scene->Move(1, 0, 0, MOVING);
    scene->Move(0, 0, 0, RELEASE);
    // The deletions are deferred, so the scene list is looked at after their events have been
    // delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(scene->Objects().FindById(copied[0]), nullptr);
    // Asking with true leaves out models that are merely hidden, as after the Undo of a paste. The
    // count is taken with false to show that the copy is gone.
    EXPECT_EQ(scene->GetModelObjects(false).size(), 1);
}

TEST_F(SceneEditing, SupportsSharingARecordKeepItsMeshUntilTheLastGoes) {
    ModelObject* a = AddCube(10, {2, 2, 0});
    SupportData* data = ObjectIdList::Find(SupportDataRegistry(), a->GetId());
    SupportObject* first = AddSupport(a);
    SupportObject* second = AddSupport(a);
    auto* mesh = new MeshData(QStringLiteral("Support"));
    MeshBuilder().Build(sceneedit::CubeSoup(1, 1, 1), mesh);
    const QString key = mesh->Uuid();
    data->AttachMesh(first->GetId(), mesh);
    // Each support holds one reference: the first takes the one the mesh was created with, the
    // second needs its own from AddRef.
    data->AttachMesh(second->GetId(), mesh->AddRef());
    MeshData* found = nullptr;
    first->Delete();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(data->FindSupportMesh(key, found)) << "the other support still draws it";
    // Two references less the one the first support gave up. The lookup itself adds none, or this
    // would be 2.
    EXPECT_EQ(found->RefCount(), 1);
    second->Delete();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The last reference went with the second support, so the lookup goes by the key saved earlier
    // and no longer touches the mesh pointer.
    EXPECT_FALSE(data->FindSupportMesh(key, found));
}

TEST_F(SceneEditing, DeleteHidesUntilTheRecordIsDiscardedAndWaitsOutSupportModes) {
    ModelObject* cube = AddCube(10);
    const QString id = cube->GetId();
    // While a support mode is on, Delete must neither hide the model nor leave a record.
    scene->GetSupportControl()->Mode(USER, true);
    scene->Delete();
    EXPECT_TRUE(cube->IsVisible());
    EXPECT_EQ(MainCount(), 0);

    scene->GetSupportControl()->Mode(NOTSUPPORT, true);
    scene->Delete();
    EXPECT_FALSE(cube->IsVisible());
    EXPECT_EQ(LastText(), "REMOVE");
    scene->Undo();
    EXPECT_TRUE(cube->IsVisible());
    // Redone first, so that the record is dropped while the cube counts as removed; clearing the
    // stack then deletes the cube itself.
    scene->Redo();
    undo->Clear(false);
    EXPECT_FALSE(scene->IsInScene(id));
}

TEST_F(SceneEditing, UndoActsOnTheStackOfTheSupportMode) {
    struct Case {
        SupportMode mode;
        bool supportStack;
    } cases[] = {{NOTSUPPORT, false}, {AUTO, false},      {USER, true},       {CONE, true},
                 {TREE, true},        {TREEBRANCH, true}, {CONTACTAREA, true}};
    // AUTO is a support mode that still works on the main stack. Both stacks start each round with
    // one command, so after Undo exactly the chosen one has nothing left: for USER, CanUndo(true)
    // is false and CanUndo(false) stays true.
    for (const Case& c : cases) {
        undo->Clear(false);
        undo->Clear(true);
        undo->AddCommand(new QUndoCommand(QStringLiteral("main")), false);
        undo->AddCommand(new QUndoCommand(QStringLiteral("support")), true);
        scene->GetSupportControl()->Mode(c.mode, true);
        scene->Undo();
        EXPECT_EQ(undo->CanUndo(true), !c.supportStack) << int(c.mode);
        EXPECT_EQ(undo->CanUndo(false), c.supportStack) << int(c.mode);
    }
    scene->GetSupportControl()->Mode(NOTSUPPORT, true);
}

TEST_F(SceneEditing, ArrangingPacksWholeMillimetreFootprintsOntoThePlateMiddle) {
    QString id;
    // Each side is rounded up to whole millimetres before the gap is added: 10.4 becomes 11 + 1 =
    // 12 and 20.9 becomes 21 + 1 = 22.
    scene->AddMesh(sceneedit::CubeSoup(10.4f, 20.9f, 5), "a.stl", id, false, 0);
    auto* a = static_cast<ModelObject*>(scene->Objects().FindById(id));
    a->Translate(QVector3D(-30, 3, 0) - Min(a));
    scene->AutoPosition();
    EXPECT_EQ(MainCount(), 0) << "one model is not arranged";

    scene->AddMesh(sceneedit::CubeSoup(10.4f, 20.9f, 5), "b.stl", id, false, 0);
    auto* b = static_cast<ModelObject*>(scene->Objects().FindById(id));
    b->Translate(QVector3D(40, 30, 0) - Min(b));
    const QMatrix4x4 aBefore = a->GetMatrix(), bBefore = b->GetMatrix();
    scene->AutoPosition();
    ASSERT_EQ(MainCount(), 1);
    EXPECT_TRUE(scene->SavedStates().isEmpty()) << "recorded states are cleared";
    // With the placer's 1 mm gap, two 12 x 22 rectangles side by side span
    // 24 x 22 around the plate's middle; each model's centre sits on its
    // rectangle's middle, 1.6 mm from its neighbour.
    const SceneSetting* setting = SceneSetting::Instance();
    // The lower corner of the 24 x 22 block centred on the plate, half its size back from the
    // middle. Measured from there, the two rectangles have their middles at x = 6 and 18 and at y
    // = 11.
    const float left = float(setting->PlatformWidth()) * 0.5f - 12.0f;
    const float front = float(setting->PlatformDepth()) * 0.5f - 11.0f;
    QList<float> centresX;
    for (ModelObject* m : {a, b}) {
        const QVector3D c = m->GetWorldCenter();
        centresX << c.x() - left;
        EXPECT_NEAR(c.y() - front, 11.0f, 1e-3);
    }
    // Either model may get the left place, so the centres are sorted before they are compared.
    std::sort(centresX.begin(), centresX.end());
    EXPECT_NEAR(centresX[0], 6.0f, 1e-3);
    EXPECT_NEAR(centresX[1], 18.0f, 1e-3);
    // One record covers the whole arrangement, so a single Undo returns both models.
    undo->Undo(false);
    EXPECT_EQ(a->GetMatrix(), aBefore);
    EXPECT_EQ(b->GetMatrix(), bBefore);
}

TEST_F(SceneEditing, ArrangingPutsModelsThatFitSideBySideOnThePlateWithoutOverlap) {
    // An L of two 12 x 4 mm arms at the origin.
    QVector<float> ell = sceneedit::CubeSoup(12, 4, 4);
    ell += sceneedit::CubeSoup(4, 12, 4);
    struct Model {
        QVector<float> soup;
        float turnDeg;  // about z
    };
    // The widest pair measures 40 + 22.9995 mm, which with the 1 mm gap makes 63.9995, so very
    // little rounding in the placer would push it over the plate.
    struct Case {
        QList<Model> models;
        const char* what;
    } cases[] = {
        {{{sceneedit::CubeSoup(17, 28, 5), 0}, {sceneedit::CubeSoup(17, 28, 5), 0}},
         "stacked they would pass the plate's depth"},
        {{{sceneedit::CubeSoup(28, 17, 5), 0}, {sceneedit::CubeSoup(28, 17, 5), 0}},
         "one above the other"},
        {{{ell, 45}, {ell, 135}}, "turned: the centre is off the middle of the box"},
        {{{ell, 30}, {ell, 200}, {ell, 0}}, "three turned"},
        {{{ell, 0}, {ell, 90}}, "square boxes"},
        {{{sceneedit::CubeSoup(40, 39.9995f, 5), 0}, {sceneedit::CubeSoup(22.9995f, 40, 5), 0}},
         "together as large as the plate less the gap between them"},
        {{{sceneedit::CubeSoup(12.6f, 25.6f, 5), 0},
          {sceneedit::CubeSoup(19.6f, 7.6f, 5), 0},
          {sceneedit::CubeSoup(7.6f, 21.6f, 5), 0}},
         "no corner of the block for the last: it goes beside the block"},
    };
    const SceneSetting* setting = SceneSetting::Instance();
    for (const Case& c : cases) {
        // A new scene for each case, so that models of the case before take up no room on the
        // plate.
        scene->ResetScene();
        scene->EnsureSceneInitialized();
        QList<ModelObject*> models;
        for (const Model& m : c.models) {
            QString id;
            scene->AddMesh(m.soup, "part.stl", id, false, 0);
            auto* model = static_cast<ModelObject*>(scene->Objects().FindById(id));
            model->RotateByAngles(QVector3D(0, 0, m.turnDeg));
            // The models start only 5 mm apart and overlap, so it is the arranging that has to
            // separate them.
            model->Translate(QVector3D(5.0f * models.size(), 0, 0));
            models << model;
        }
        scene->AutoPosition();
        for (int i = 0; i < models.size(); ++i) {
            // The rectangle is the footprint seen from above: left and right are the x limits, top
            // and bottom the smallest and largest y.
            const QRectF a = models[i]->GetBoundingBox().ToRectF();
            EXPECT_GE(a.left(), 0.0) << c.what;
            EXPECT_GE(a.top(), 0.0) << c.what;
            EXPECT_LE(a.right(), setting->PlatformWidth()) << c.what;
            EXPECT_LE(a.bottom(), setting->PlatformDepth()) << c.what;
            EXPECT_FALSE(models[i]->IsOutOfBoundary()) << c.what;
            for (int j = i + 1; j < models.size(); ++j) {
                const QRectF overlap = a.intersected(models[j]->GetBoundingBox().ToRectF());
                // An empty intersection has zero width and height. For models that touch, an
                // overlap under 0.001 mm in one direction is taken as float rounding.
                EXPECT_TRUE(overlap.width() < 1e-3 || overlap.height() < 1e-3)
                    << c.what << ": " << overlap.width() << " x " << overlap.height();
            }
        }
    }
}
