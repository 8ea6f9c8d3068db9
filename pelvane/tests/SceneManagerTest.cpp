/*
 * Runs a SceneManager through adding, selecting, hiding, rescaling, deleting and resetting models,
 * and checks list order, flags, bounds and what the user is asked. The fixture gives a test its
 * own manager, an uploader that can tell how many buffers are live, and an asker with a preset
 * answer that keeps the messages it received. The model and support registries and the undo
 * manager are reached through global functions, so they outlive one manager; the reset in TearDown
 * empties them for the next test. Expected numbers rest on a platform of 64 x 40 x 120 mm.
 */
#include "Controller/Scene/SceneManager.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/GumballObject.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/PlatformPlacer.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/MeshUploader.h"
#include "Engine/Model/ModelData.h"

#include "AnsweringAsker.h"
#include "Common/PathHelper.h"
#include "Common/Translation.h"
#include "GermanDesktop.h"

namespace {
// Two triangles spanning an axis box of the given size from the origin.
QVector<float> BoxSoup(float x, float y, float z) {
    // Nine floats make a triangle. The two share the diagonal from the origin to (x, y, z) and
    // form one slanted rectangle, not a closed box, but their corners reach 0 and the full size on
    // each axis, so the bounding box is exactly x by y by z.
    return {0, 0, 0, x, 0, 0, x, y, z, 0, 0, 0, x, y, z, 0, y, z};
}

struct Scene : testing::Test {
    NullMeshUploader uploader;
    // Answers NO unless a test changes it, so an imported model keeps its size by default.
    pelvane_test::AnsweringAsker asker{UserAsker::NO};
    std::unique_ptr<SceneManager> scene;
    void SetUp() override {
        // Installed before the manager is built, so that nothing the scene creates can meet
        // another uploader.
        MeshUploader::SetCurrent(&uploader);
        scene = std::make_unique<SceneManager>();
        scene->SetAsker(&asker);
        scene->EnsureSceneInitialized();
    }
    void TearDown() override {
        scene->ResetScene();
        scene.reset();
        // The tests run no event loop, so objects handed to deleteLater would stay alive. They are
        // destroyed here, while the uploader they may still call is current and exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MeshUploader::SetCurrent(nullptr);
    }
    // With place 0 the model stays at its file coordinates, one corner at the origin; with 1 the
    // import looks for a spot on the plate. The cast is unchecked, so path must name a file that
    // becomes a model; the floor test calls AddMesh itself for that reason.
    ModelObject* Add(float x, float y, float z, const QString& path = "part.stl", int place = 0) {
        QString id;
        scene->AddMesh(BoxSoup(x, y, z), path, id, false, place);
        return static_cast<ModelObject*>(scene->Objects().FindById(id));
    }
    QList<OBJECTTYPE> Types() const {
        QList<OBJECTTYPE> types;
        for (ObjectBase* o : scene->Objects().Objects()) types.append(o->GetType());
        return types;
    }
};
using T = OBJECTTYPE;
}  // namespace

TEST_F(Scene, ModelsGoBeforeTheHeightRectangleAndTheGumballLast) {
    EXPECT_EQ(Types(),
              (QList<T>{T::SIMPLE, T::SIMPLE, T::SIMPLE, T::SIMPLE, T::GUMBALL, T::ARROW}));
    // The model goes in at index 3, ahead of the fourth SIMPLE object, and the gumball and the
    // arrow change places so that the gumball ends the list.
    ModelObject* first = Add(10, 10, 10);
    EXPECT_EQ(Types(), (QList<T>{T::SIMPLE, T::SIMPLE, T::SIMPLE, T::MODEL, T::SIMPLE, T::ARROW,
                                 T::GUMBALL}));
    ModelObject* second = Add(5, 5, 5);
    // The second model is also inserted at index 3, which pushes the first one to 4.
    EXPECT_EQ(scene->Objects().Objects().at(3), second) << "the newest comes first";
    EXPECT_EQ(scene->Objects().Objects().at(4), first);
    EXPECT_EQ(scene->Objects().Objects().last()->GetType(), T::GUMBALL);
    EXPECT_TRUE(scene->IsInScene(first->GetId()));
    EXPECT_EQ(ObjectIdList::Find(SupportDataRegistry(), first->GetId()) != nullptr, true);
}

TEST_F(Scene, SelectionDrivesTheGumball) {
    ModelObject* a = Add(10, 10, 10);
    ModelObject* b = Add(10, 10, 10);
    b->Translate({20, 0, 0});
    // Starts from a known state, as adding a model can leave it selected. The spy is made
    // afterwards, so this change is not among the two it counts.
    scene->ClearSelection();
    EXPECT_FALSE(scene->Gumball()->IsVisible());
    QSignalSpy changed(scene.get(), &SceneManager::signalModelSelectChanged);
    a->SetSelected(true);
    b->SetSelected(true);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(scene->Gumball()->IsVisible());
    // The ids follow the list order, newest model first, and not the order of selecting: a was
    // selected before b but comes second.
    EXPECT_EQ(scene->GetSelectedIds(), (QList<QString>{b->GetId(), a->GetId()}));
    // The selected boxes together run from 0 to 30 in x (b was moved by 20) and from 0 to 10 in y
    // and z, which puts the middle at (15, 5, 5).
    EXPECT_EQ(scene->Gumball()->GetImplementor()->Position(), QVector3D(15, 5, 5));
    // Hiding b takes it out of the visible selection, but the gumball stays as long as one
    // selected model can be seen.
    b->SetVisible(false);
    EXPECT_EQ(scene->GetSelectedObjects(true), QList<ModelObject*>{a});
    EXPECT_TRUE(scene->Gumball()->IsVisible());
    a->SetVisible(false);
    EXPECT_FALSE(scene->Gumball()->IsVisible());
}

TEST_F(Scene, BoundaryHasAHundredthOfAMillimetreOfTolerance) {
    // The platform is 64 x 40 x 120 mm.
    struct Case {
        const char* name;
        QVector3D size, offset;
        bool outside;
    };
    // Models start with a corner at the origin and are moved by offset. A 10 mm model lifted by
    // 111 ends at 121, 1 mm over the limit, while one of 120 mm at height 0 ends exactly on it and
    // counts as inside.
    const Case cases[] = {
        {"on the plate, full width", {64, 10, 10}, {0, 0, 0}, false},
        {"0.02 beyond the width", {64.02f, 10, 10}, {0, 0, 0}, true},
        {"0.005 beyond the width", {64.005f, 10, 10}, {0, 0, 0}, false},
        {"below the plate", {10, 10, 10}, {5, 5, -1}, true},
        {"at the height limit", {10, 10, 120}, {5, 5, 0}, false},
        {"above the height limit", {10, 10, 10}, {5, 5, 111}, true},
        {"left of the plate", {10, 10, 10}, {-0.5f, 5, 0}, true},
    };
    for (const Case& c : cases) {
        ModelObject* m = Add(c.size.x(), c.size.y(), c.size.z());
        m->Translate(c.offset);
        // The flag is read after an explicit check, since that is the call that brings it up to
        // date with the new position.
        scene->CheckBoundary();
        EXPECT_EQ(m->IsOutOfBoundary(), c.outside) << c.name;
        // Keeps the scene down to one model, so that a row cannot affect the next.
        m->Delete();
    }
}

TEST_F(Scene, AHiddenModelKeepsItsBoundaryFlag) {
    ModelObject* m = Add(10, 10, 10);
    m->Translate({-100, 0, 0});
    scene->CheckBoundary();
    ASSERT_TRUE(m->IsOutOfBoundary());
    m->SetVisible(false);
    // The moves add up: -100 and 105 leave the model at 5 to 15 in x and y, well inside the plate.
    // The flag would clear if the check did not pass over hidden models.
    m->Translate({105, 5, 0});
    scene->CheckBoundary();
    EXPECT_TRUE(m->IsOutOfBoundary());
}

// The size questions' numbers in the desktop's form: the new size's
// percentage and the three sizes of a model too small.
TEST_F(Scene, TheSizeQuestionsShowTheirNumbersInTheDesktopsFormUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    // The percentage comes from the axis that needs the most shrinking: 64 / 128 gives 50.0, and
    // for 96 x 50 the ratios are 64 / 96 = 0.667 and 40 / 50 = 0.8, so 66.7 is shown.
    const struct {
        QVector3D size;
        const char* shown;
    } cases[] = {{{128, 10, 10}, "50,0%"},
                 {{0.5f, 1.25f, 1}, " 0,500 X 1,250 X 1,000 ("},
                 {{96, 50, 10}, "66,7%"}};
    for (const auto& c : cases) {
        // Cleared for each row, and the model is deleted at the end, so the single message
        // expected belongs to this row's model.
        asker.messages.clear();
        ModelObject* m = Add(c.size.x(), c.size.y(), c.size.z());
        scene->CheckImportedSize();
        ASSERT_EQ(asker.messages.size(), 1) << c.shown;
        EXPECT_TRUE(asker.messages.first().contains(c.shown))
            << asker.messages.first().toStdString();
        m->Delete();
    }
}

TEST_F(Scene, NewModelsThatAreTooSmallOrTooLargeAreOffered) {
    struct Case {
        const char* name;
        QVector3D size;
        int answer;
        bool asked;
        float expectedX;
        const char* messageEnd;
    };
    // A yes to a model that is too small multiplies it by 25.4, from inches to millimetres; a yes
    // to one too large shrinks it to the plate, as in 64 / 64000 = 0.1%. The 1.5 mm cube is
    // already large enough not to be asked about. A null messageEnd leaves the text unchecked.
    const Case cases[] = {
        {"1 mm cube, yes", {1, 1, 1}, UserAsker::YES, true, 25.4f, nullptr},
        {"1 mm cube, no", {1, 1, 1}, UserAsker::NO, true, 1.0f, nullptr},
        {"1.5 mm cube", {1.5f, 1.5f, 1.5f}, UserAsker::YES, false, 1.5f, nullptr},
        {"128 mm long, yes", {128, 10, 10}, UserAsker::YES, true, 64.0f, "50.0%"},
        {"128 mm long, no", {128, 10, 10}, UserAsker::NO, true, 128.0f, "50.0%"},
        {"fits", {64, 40, 120}, UserAsker::YES, false, 64.0f, nullptr},
        {"64 m long, yes", {64000, 10, 10}, UserAsker::YES, true, 64.0f, "0.1%"},
        // No scale the box can show fits it (it would read 0.0%): like an
        // empty box, nothing is offered.
        {"2e38 mm long", {2e38f, 10, 10}, UserAsker::YES, false, 2e38f, nullptr},
        {"3e6 mm on every side", {3e6f, 3e6f, 3e6f}, UserAsker::YES, false, 3e6f, nullptr},
    };
    for (const Case& c : cases) {
        asker.messages.clear();
        asker.answer = c.answer;
        const int undoBefore = UndoManager::Instance()->MainStack()->count();
        ModelObject* m = Add(c.size.x(), c.size.y(), c.size.z());
        scene->CheckImportedSize();
        EXPECT_EQ(!asker.messages.isEmpty(), c.asked) << c.name;
        // The tolerance is 1e-3 mm up to a size of 1000 mm and a millionth of the size above that,
        // 3 mm for the 3e6 row, because the steps between neighbouring floats grow with the value.
        EXPECT_NEAR(m->GetBoundingBox().SizeX(), c.expectedX,
                    std::max(1e-3, double(c.expectedX) * 1e-6))
            << c.name;
        // Scaling must not lift the model off the plate or sink it below, whichever answer was
        // given.
        EXPECT_NEAR(m->GetBoundingBox().GetMin().z(), 0, 1e-3) << c.name;
        if (c.messageEnd) {
            // value(0) yields an empty string when nothing was asked, so a missing message fails
            // the expectation instead of reading past the list.
            EXPECT_TRUE(asker.messages.value(0).endsWith(c.messageEnd)) << c.name;
        }
        // The rescale belongs to the import and leaves no step of its own to undo.
        EXPECT_EQ(UndoManager::Instance()->MainStack()->count(), undoBefore) << c.name;
        m->Delete();
    }
}

TEST_F(Scene, OnlyTheModelAskedAboutIsRescaled) {
    ModelObject* small = Add(1, 1, 1);
    ModelObject* fitting = Add(10, 10, 10);
    // Puts small in the selection beside fitting. A rescale that worked on the whole selection
    // would enlarge fitting to 254 mm.
    small->SetSelected(true);
    asker.answer = UserAsker::YES;
    scene->CheckImportedSize();
    EXPECT_NEAR(small->GetBoundingBox().SizeX(), 25.4, 1e-3);
    EXPECT_NEAR(fitting->GetBoundingBox().SizeX(), 10, 1e-3);
    EXPECT_EQ(small->GetUnitFactor(), 25.4);
    // The selection still holds both models after one of them was rescaled on its own.
    EXPECT_EQ(scene->GetSelectedObjects(true).size(), 2);
}

TEST_F(Scene, FloorFilesBecomeHiddenTemplatesWithoutSupportData) {
    QString id;
    // The upper-case extension shows that the file kind is recognised whatever its case.
    scene->AddMesh(BoxSoup(10, 10, 2), "/data/Template.FLOOR", id, false, 0);
    ObjectBase* block = scene->Objects().FindById(id);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetType(), OBJECTTYPE::FLOOR);
    EXPECT_FALSE(block->IsVisible());
    // A floor block has mesh data but no support data, so code that looks up support data by id
    // must expect to find none.
    EXPECT_FALSE(ObjectIdList::Contains(SupportDataRegistry(), id));
    EXPECT_TRUE(ObjectIdList::Contains(ModelDataRegistry(), id));
    EXPECT_FALSE(scene->IsFloorFileMode());
    EXPECT_EQ(scene->Objects().Objects().last()->GetType(), OBJECTTYPE::GUMBALL);
}

TEST_F(Scene, DeletingAModelLeavesTheOthers) {
    ModelObject* keep = Add(10, 10, 10);
    ModelObject* gone = Add(10, 10, 10);
    // Copied before Delete, as the object may not be read afterwards.
    const QString goneId = gone->GetId();
    gone->Delete();
    EXPECT_FALSE(scene->IsInScene(goneId));
    EXPECT_FALSE(ObjectIdList::Contains(SupportDataRegistry(), goneId));
    EXPECT_TRUE(scene->IsInScene(keep->GetId()));
    EXPECT_EQ(scene->GetModelObjects(false), QList<ModelObject*>{keep});
    // Arbitrary values other than zero, so that a write to them would show: with no objects the
    // call returns false and leaves both corners as they were.
    QVector3D lo(1, 2, 3), hi(4, 5, 6);
    EXPECT_FALSE(scene->GetObjectsBounds({}, lo, hi));
    EXPECT_EQ(lo, QVector3D(1, 2, 3));
    // BoundingBox takes the upper corner first and the lower one second.
    EXPECT_EQ(scene->GetModelsBoundingBox(), BoundingBox({10, 10, 10}, {0, 0, 0}));
}

TEST_F(Scene, AnEmptyMeshIsStillAModelAndNeverWidensTheBounds) {
    QString id;
    // Ten floats do not divide into triangles of nine, as in a damaged file. The model is still
    // added under its id, but its mesh is empty.
    scene->AddMesh(QVector<float>(10, 1.0f), "bad.stl", id, false, 0);
    Add(10, 10, 10);
    EXPECT_TRUE(scene->IsInScene(id));
    EXPECT_EQ(scene->GetModelsBoundingBox(), BoundingBox({10, 10, 10}, {0, 0, 0}));
}

TEST_F(Scene, ResetEmptiesEverythingAndInitialisationRebuilds) {
    // A QPointer turns null the moment its object is destroyed, which tells real deletion from one
    // that is merely scheduled.
    const QPointer<ModelObject> first = Add(10, 10, 10);
    const QPointer<ModelObject> second = Add(10, 10, 10);
    ASSERT_TRUE(first && second);
    // Gives the stack a record, so that the count of 0 after the reset shows it was cleared.
    UndoManager::Instance()->AddCommand(new QUndoCommand("Move"), false);
    scene->ResetScene();
    // Gone at once: no event loop may run after a reset at the program's end.
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(scene->Objects().Size(), 0);
    EXPECT_TRUE(ModelDataRegistry().isEmpty());
    EXPECT_TRUE(SupportDataRegistry().isEmpty());
    EXPECT_EQ(UndoManager::Instance()->MainStack()->count(), 0);
    // The gumball goes with the scene, so a pointer to it must be fetched again after a reset and
    // initialisation.
    EXPECT_EQ(scene->Gumball(), nullptr);
    EXPECT_FALSE(scene->IsSceneInitialized());
    scene->EnsureSceneInitialized();
    EXPECT_EQ(Types(),
              (QList<T>{T::SIMPLE, T::SIMPLE, T::SIMPLE, T::SIMPLE, T::GUMBALL, T::ARROW}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the scheduled deletions carried out, the models' buffers are all released and the
    // rebuilt scene holds none through this uploader.
    EXPECT_EQ(uploader.LiveBuffers(), 0);
}

TEST_F(Scene, PlacedModelsLandOnFreeSpotsOfThePlate) {
    const QPointF centre = PlatformPlacer::PlatformCenter();
    // The first 20 mm model in the middle of the 64 mm plate covers x from 22 to 42. That leaves
    // 22 mm on either side, enough for one more model each.
    ModelObject* first = Add(20, 20, 10, "a.stl", 1);
    ModelObject* second = Add(20, 20, 10, "b.stl", 1);
    ModelObject* third = Add(20, 20, 10, "c.stl", 1);
    EXPECT_NEAR(first->GetWorldCenter().x(), centre.x(), 1e-3);
    EXPECT_NEAR(first->GetWorldCenter().y(), centre.y(), 1e-3);
    const QList<ModelObject*> models{first, second, third};
    for (int i = 0; i < models.size(); ++i) {
        EXPECT_NEAR(models[i]->GetBoundingBox().GetMin().z(), 0, 1e-4) << i;
        EXPECT_TRUE(
            PlatformPlacer::PlatformRect().contains(FootprintOf(models[i]->GetBoundingBox())))
            << i;
        // Compares a model with the ones before it, so a pair is tested once.
        for (int j = 0; j < i; ++j) {
            EXPECT_FALSE(FootprintsOverlap(FootprintOf(models[i]->GetBoundingBox()),
                                           FootprintOf(models[j]->GetBoundingBox())))
                << i << " " << j;
        }
    }
}

// An automatic run that left points without support says so, with the
// counts in the desktop's number format; a run that left none says nothing.
TEST_F(Scene, UnsupportedPointsAreToldWithTheirCounts) {
    Translation* t = Translation::Instance();
    t->SetLanguageFolder(GetApplicationDirPath());
    t->SetLanguage(0);
    // The first number counts the points left without support. At 0 nothing is said, however many
    // were found; this part also runs where there is no German locale.
    scene->TellUnsupportedPoints(0, 12);
    EXPECT_TRUE(asker.questions.empty());
    pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    scene->TellUnsupportedPoints(1234, 5678);
    ASSERT_EQ(asker.questions.size(), 1u);
    const UserAsker::Question& q = asker.questions.front();
    EXPECT_EQ(q.title, "Support");
    EXPECT_EQ(q.message,
              "1.234 of the 5.678 support points found could not be given a support. The parts "
              "of the model they should hold may print onto liquid resin.");
    // A notice with one button: there is nothing to choose, so YES is shown as OK.
    EXPECT_EQ(q.buttons, int(UserAsker::YES));
    EXPECT_EQ(q.yesText, "OK");
    EXPECT_EQ(q.icon, int(UserAsker::WARNING));
    t->LoadLanguageFile(PathCombine(GetApplicationDirPath(), "no-such-language.xml"));
}
