// The 3D view's model files on real files: a scene saved as a project and
// opened again is the same scene (models, shared meshes, transforms, floors
// and the stored support records); import and export ends and errors; a new
// import replacing a running one; cancel; a legacy project with supports.
#include "Controller/View3DControl.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "IO/ImportModel.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ProjectScene.h"
#include "JovFileLegacyWriter.h"
#include "WindowTestSupport.h"
#include "testing/MeshFixtures.h"
#include "testing/TimeScale.h"

using pelvane_test::ScratchEnvironment;

namespace {

// An upper limit and not a delay: the waits return as soon as their condition holds, and the limit
// is passed through ScaledMs first.
constexpr int kWaitMs = 20000;

// The soup is a flat run of floats, nine per triangle, so a box of 12 triangles becomes 108
// values.
QVector<float> ToVector(const jov::testing::Soup& soup) {
    return QVector<float>(soup.corners.begin(), soup.corners.end());
}

// Compares element by element with an absolute tolerance, because matrices rebuilt from a file
// need not match bit for bit. One element off by more than the tolerance is enough to fail.
bool Near(const QMatrix4x4& a, const QMatrix4x4& b, float tolerance = 1e-4f) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a.constData()[i] - b.constData()[i]) > tolerance) return false;
    }
    return true;
}

/// The records a save keeps: hidden symbols and visible supports.
QList<ProjectSupport> Stored(const QList<ProjectSupport>& supports) {
    // Keeps the input order, so the result can be compared by index with the supports of a loaded
    // model. Of the round trip's four records, hidden symbol 0 and visible support 1 stay, while
    // shown symbol 2 and hidden support 3 drop out.
    QList<ProjectSupport> kept;
    for (const ProjectSupport& s : supports)
        if (s.isSymbol ? s.hidden : s.visible) kept.append(s);
    return kept;
}

// Gives each test a new view on an empty workspace. Import and Save turn the view's asynchronous
// work into blocking calls by running the event loop until an end or an error is signalled.
class ViewIoFiles : public testing::Test {
  protected:
    void SetUp() override {
        // The undo manager is a single shared instance that outlives the view, so steps left by an
        // earlier test would upset the stack counts checked below.
        UndoManager::Instance()->Clear(false);
        view = std::make_unique<View3DControl>();
        scene = view->GetScene();
        view->ResetWorkspace(128, 128, 200);
    }
    void TearDown() override {
        // The view goes first, then the deletions it posted with deleteLater are carried out by
        // hand, since no event loop runs between tests to do it.
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the full path inside the scratch folder. The file object closes on return, which
    // flushes the bytes before a caller opens the path for import.
    QString Write(const QString& name, const QByteArray& bytes) const {
        QFile file(env.File(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    /// A binary STL image of the soup.
    static QByteArray BinaryStl(const jov::testing::Soup& soup) {
        // The layout is an 80-byte header, a 4-byte triangle count and 50 bytes per triangle, so a
        // box of 12 triangles takes 84 + 600 = 684 bytes. The size checks on exported files use
        // the same sum.
        QByteArray bytes(80, '\0');
        const auto n = quint32(soup.TriangleCount());
        bytes.append(reinterpret_cast<const char*>(&n), 4);
        for (std::size_t t = 0; t < n; ++t) {
            bytes.append(12, '\0');
            // Nine floats of 4 bytes make the 36 bytes of corners. The 12 bytes before them are a
            // zero normal and the 2 after them a zero attribute field.
            bytes.append(reinterpret_cast<const char*>(&soup.corners[t * 9]), 36);
            bytes.append(2, '\0');
        }
        return bytes;
    }
    // The scene hands back the new id through its reference argument, and the object is then
    // looked up by it. Callers assert the pointer before using it.
    ModelObject* AddModel(const QVector<float>& soup, const QString& path) {
        QString id;
        scene->AddMesh(soup, path, id, false, 1);
        return FindModelObjectById(id);
    }
    /// Imports path through the view and waits for its end; false when it
    /// did not complete.
    bool Import(const QString& path) {
        // Both spies exist before the import starts, so a signal sent during the ImportFile call
        // itself is still counted.
        QSignalSpy complete(view.get(), &View3DControl::signalImportComplete);
        QSignalSpy failed(view.get(), &View3DControl::signalErrorCode);
        if (!view->ImportFile(path)) return false;
        if (!QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); },
                             jov::testing::ScaledMs(kWaitMs)))
            return false;
        // False covers a refused start, a reported error and a timeout. A test that must tell them
        // apart keeps its own error spy next to this call.
        return !complete.isEmpty();
    }
    // Both kinds of save end with the same two signals, so one wait serves them. The calls'
    // results are not used, and success is known from the completion signal alone.
    bool Save(const QString& path, bool project) {
        QSignalSpy complete(view.get(), &View3DControl::signalExportComplete);
        QSignalSpy failed(view.get(), &View3DControl::signalErrorCode);
        if (project)
            view->SaveProject(path);
        else
            view->ExportStl(path);
        if (!QTest::qWaitFor([&] { return !complete.isEmpty() || !failed.isEmpty(); },
                             jov::testing::ScaledMs(kWaitMs)))
            return false;
        return !complete.isEmpty();
    }

    // Declared before the view and so destroyed after it: the scratch files outlast the object
    // that reads and writes them.
    ScratchEnvironment env;
    std::unique_ptr<View3DControl> view;
    // Borrowed from the view and dangling once the view is reset, so it must not be used after
    // that.
    SceneManager* scene = nullptr;
};

}  // namespace

// The scene is collected as plain data before the save and again after a reset and an import, and
// the two collections are compared. A second save and import then starts from the loaded scene.
TEST_F(ViewIoFiles, ProjectRoundTripRebuildsModelsTransformsFloorsAndSupports) {
    // A turned and scaled box with supports, a copy sharing its mesh, a
    // tetrahedron, a hidden model (not stored) and two floors.
    ModelObject* a = AddModel(ToVector(jov::testing::Box(0, 0, 0, 10, 20, 30)), "/m/a.stl");
    ASSERT_TRUE(a);
    QMatrix4x4 turn;
    turn.rotate(90, 0, 0, 1);
    a->GetBehavior()->ApplyRotation(turn);
    // The scale differs on each axis, as do the box's sides, so a swapped axis or a scale applied
    // on the wrong side of the rotation changes the matrix.
    a->GetBehavior()->MultiplyRotateScale([] {
        QMatrix4x4 scale;
        scale.scale(1.5f, 1, 0.5f);
        return scale;
    }());
    a->Translate(QVector3D(3, -4, 0));
    a->UpdateTotalBoundingBox();
    ModelObject* b = scene->DuplicateModel(a->GetId(), false);
    ASSERT_TRUE(b);
    // The copy gets an identity rotation and scale while its source keeps its own, so the pair
    // shares a mesh but not a transform. A format that stored transforms per mesh would fail here.
    b->GetBehavior()->SetRotateScaleMatrix(QMatrix4x4());
    b->UpdateTotalBoundingBox();
    ModelObject* c = AddModel(ToVector(jov::testing::Tetrahedron(8)), "/m/c.stl");
    ModelObject* hidden = AddModel(ToVector(jov::testing::Box(0, 0, 0, 5, 5, 5)), "/m/h.stl");
    ASSERT_TRUE(c && hidden);
    hidden->SetVisible(false);

    // Supports are attached to the first model after it was duplicated, so the copy takes none of
    // them along.
    SupportData* supports = ObjectIdList::Find(SupportDataRegistry(), a->GetId());
    ASSERT_TRUE(supports);
    // Most values grow with the index, for example lengths 2.5, 3.5, 4.5 and 5.5, so that records
    // which were swapped or mixed up no longer compare equal.
    for (int i = 0; i < 4; ++i) {
        Support_VXS info;
        info.kind = CONE;
        info.length = 2.5 + i;
        info.topRadius = 0.3 + 0.01 * i;
        info.bottomRadius = 0.8;
        info.contactSize = 0.2;
        info.moduleId = i;
        QMatrix4x4 placement;
        placement.translate(1.0f + i, 2, 3);
        placement.rotate(10.0f * float(i), 1, 0, 0);
        const bool isSymbol = i % 2 == 0;
        // Symbol 0 hidden, symbol 2 shown; support 1 visible, support 3 hidden.
        if (isSymbol) {
            SymbolObject* symbol = ObjectFactory::NewSymbolObject(a->GetId(), CONE);
            symbol->GetBehavior()->SetBaseMatrixAndUpdate(placement);
            symbol->SetSymbolInfo(info);
            symbol->SetHidden(i == 0);
            supports->AddSymbolObject(symbol, CONE, symbol->GetId());
        } else {
            SupportObject* support = ObjectFactory::NewSupportObject(a->GetId());
            support->GetBehavior()->SetBaseMatrixAndUpdate(placement);
            support->SetSupportInfo(info);
            support->SetVisible(i == 1);
            supports->AddSupportObject(support, CONE, support->GetId());
        }
    }
    // The floor templates: the corner block, then the centre block.
    QString corner, centre;
    // Both templates carry the same path and differ in their mesh, 7 by 6 against 25 by 28, with
    // the second moved 32 along x so that the blocks do not overlap.
    scene->AddMesh(ToVector(jov::testing::Box(0, 0, 0, 7, 6, 25)), "floor.floor", corner, true, 0);
    scene->AddMesh(ToVector(jov::testing::Box(0, 0, 0, 25, 28, 25)), "floor.floor", centre, true,
                   0);
    static_cast<ModelObject*>(scene->Objects().FindById(centre))->Translate({32, 0, 0});
    scene->AddFloor(25);
    scene->AddFloor(50);
    // Kept as plain numbers because the scene is reset before they are compared with the heights
    // of the reopened project.
    const int floorHeights[] = {scene->GetFloorHeight(1), scene->GetFloorHeight(2)};
    ASSERT_EQ(floorHeights[0], 25);
    ASSERT_EQ(floorHeights[1], 50);

    const ProjectScene before = CollectProjectScene(scene);
    // What a save takes on the GUI thread: the same layout, the meshes still
    // the scene's arrays, their soups the collected ones.
    const ProjectSceneSnapshot snapshot = SnapshotProjectScene(scene);
    // Sizes are compared first: the loop below walks the snapshot's meshes, so by itself it would
    // not notice one that is absent from the snapshot.
    ASSERT_EQ(snapshot.models.size(), before.models.size());
    ASSERT_EQ(snapshot.corners.size(), before.meshes.size());
    for (auto mesh = snapshot.corners.cbegin(); mesh != snapshot.corners.cend(); ++mesh)
        EXPECT_EQ(MeshSoup(mesh.value()), before.meshes.value(mesh.key()));
    const ModelData* first = ObjectIdList::Find(ModelDataRegistry(), before.models[0].id);
    ASSERT_NE(first, nullptr);
    // Comparing the data pointers, not the contents, shows that the snapshot refers to the scene's
    // own array and made no deep copy of the corners.
    EXPECT_EQ(snapshot.corners.value(before.models[0].meshId).constData(),
              first->GetMesh()->Vertices()->constData());
    const QString path = env.File("scene.vxs");
    ASSERT_TRUE(Save(path, true));
    ASSERT_TRUE(QFileInfo::exists(path));

    view->ResetWorkspace(128, 128, 200);
    // Without this check, models left over from before the reset could pass for imported ones.
    ASSERT_TRUE(scene->GetModelObjects(false).isEmpty());
    ASSERT_TRUE(Import(path));
    const ProjectScene after = CollectProjectScene(scene);
    // A project with floors records no import step.
    const QUndoStack* stack = UndoManager::Instance()->MainStack();
    for (int i = 0; i < stack->count(); ++i) EXPECT_NE(stack->text(i), QStringLiteral("Import"));

    // Hidden models are not stored; the floor templates come back hidden.
    const auto visibleOf = [](const ProjectScene& scene) {
        QList<ProjectModel> models;
        for (const ProjectModel& model : scene.models)
            if (model.visible) models.append(model);
        return models;
    };
    const QList<ProjectModel> expected = visibleOf(before);
    const QList<ProjectModel> got = visibleOf(after);
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const ProjectModel& want = expected[i];
        const ProjectModel& model = got[i];
        EXPECT_EQ(model.floorBlock, want.floorBlock);
        // Each mesh id is looked up in its own collection and the corners are compared, since the
        // ids themselves need not survive a save.
        EXPECT_EQ(after.meshes.value(model.meshId), before.meshes.value(want.meshId));
        EXPECT_TRUE(Near(model.modelMatrix, want.modelMatrix));
        EXPECT_TRUE(Near(model.rotationMatrix, want.rotationMatrix));
        EXPECT_LT((model.position - want.position).length(), 1e-4f);
        const QList<ProjectSupport> stored = Stored(want.supports);
        ASSERT_EQ(model.supports.size(), stored.size());
        for (int k = 0; k < stored.size(); ++k) {
            // The loaded transform is copied into the expected record, so the exact comparison
            // covers the other fields. The placement is then checked through the model matrix,
            // which allows for rounding.
            ProjectSupportRecord record = stored[k].record;
            record.transform = model.supports[k].record.transform;
            EXPECT_EQ(model.supports[k].record, record);
            EXPECT_TRUE(Near(model.supports[k].modelMatrix, stored[k].modelMatrix));
        }
    }
    // The copy shares the box's mesh again.
    EXPECT_EQ(got[0].meshId, got[1].meshId);
    EXPECT_EQ(scene->GetFloorHeight(1), floorHeights[0]);
    EXPECT_EQ(scene->GetFloorHeight(2), floorHeights[1]);

    // Saved again, the file keeps the same floors and records.
    ASSERT_TRUE(Save(env.File("again.vxs"), true));
    view->ResetWorkspace(128, 128, 200);
    // The expected values are now those of the first reload, and records are compared whole,
    // transform included: a scene that came from a file must not drift when it is stored again.
    ASSERT_TRUE(Import(env.File("again.vxs")));
    const QList<ProjectModel> again = visibleOf(CollectProjectScene(scene));
    EXPECT_EQ(scene->GetFloorHeight(1), floorHeights[0]);
    EXPECT_EQ(scene->GetFloorHeight(2), floorHeights[1]);
    ASSERT_EQ(again.size(), got.size());
    for (int i = 0; i < again.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(again[i].modelMatrix, got[i].modelMatrix));
        ASSERT_EQ(again[i].supports.size(), got[i].supports.size());
        for (int k = 0; k < again[i].supports.size(); ++k)
            EXPECT_EQ(again[i].supports[k].record, got[i].supports[k].record);
    }
}

TEST_F(ViewIoFiles, ImportAndExportEndsAndErrors) {
    QSignalSpy errors(view.get(), &View3DControl::signalErrorCode);
    QSignalSpy completes(view.get(), &View3DControl::signalImportComplete);
    // A missing file starts nothing and reports nothing.
    EXPECT_FALSE(view->ImportFile(env.File("missing.stl")));
    // Runs the event loop for a moment so that an error posted late would still reach the spy
    // before it is checked.
    QTest::qWait(50);
    EXPECT_TRUE(errors.isEmpty());

    // Files that cannot be read report their error and add nothing.
    const struct {
        const char* name;
        QByteArray bytes;
    } bad[] = {{"junk.3mf", "not a package"},
               {"cut.stl", BinaryStl(jov::testing::Box(0, 0, 0, 5, 5, 5)).left(120)}};
    for (const auto& file : bad) {
        SCOPED_TRACE(file.name);
        errors.clear();
        EXPECT_FALSE(Import(Write(file.name, file.bytes)));
        // Import also returns false on a timeout, so the count of one is what shows that the
        // failure was reported, and reported once.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_NE(errors[0][0].toInt(), 0);
        EXPECT_TRUE(scene->GetModelObjects(false).isEmpty());
        // A failed import must not leave its task behind in the view.
        EXPECT_EQ(view->GetImportTask(), nullptr);
    }
    EXPECT_TRUE(completes.isEmpty());

    // An STL import ends with 100 and the completion; one model, one undo step.
    QSignalSpy progress(view.get(), &View3DControl::signalProgressPercentage);
    const jov::testing::Soup box = jov::testing::Box(0, 0, 0, 10, 10, 10);
    ASSERT_TRUE(Import(Write("box.stl", BinaryStl(box))));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last()[0].toInt(), 100);
    ASSERT_EQ(scene->GetModelObjects(false).size(), 1);
    // The stack was cleared in SetUp, so a count of one also shows that the two failed imports
    // recorded no step.
    EXPECT_EQ(UndoManager::Instance()->MainStack()->count(), 1);
    EXPECT_EQ(view->GetProjectName(), QStringLiteral("box"));

    // The STL export holds every triangle of the scene.
    ASSERT_TRUE(Save(env.File("out.stl"), false));
    // 684 bytes: 84 ahead of the triangles and 50 for each of the box's 12.
    EXPECT_EQ(QFileInfo(env.File("out.stl")).size(), 84 + 50 * 12);

    // A save that cannot write its file reports an error, never its end.
    errors.clear();
    // The parent folders do not exist, so the file cannot be opened for writing.
    EXPECT_FALSE(Save(env.File("no/such/folder/out.stl"), false));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toInt(), LoadResult::kSaveFailed);
}

TEST_F(ViewIoFiles, NewImportReplacesTheRunningOneAndCancelStopsIt) {
    // A file of about 20 MB, meant to keep the load busy long enough for the next call to arrive
    // while it runs.
    const QString big = Write("big.stl", BinaryStl(jov::testing::SphereWithTriangles(30, 400000)));
    const QString small = Write("small.stl", BinaryStl(jov::testing::Box(0, 0, 0, 8, 8, 8)));

    QSignalSpy completes(view.get(), &View3DControl::signalImportComplete);
    ASSERT_TRUE(view->ImportFile(big));
    ASSERT_TRUE(view->ImportFile(small));
    ASSERT_TRUE(completes.wait(jov::testing::ScaledMs(kWaitMs)));
    // The wait above ends at the first completion. This pause gives a late one from the replaced
    // import time to show up, without which the count of one would prove little.
    QTest::qWait(100);
    ASSERT_EQ(completes.size(), 1);
    // The path in the signal names the import that ended, and the 12 triangles checked below show
    // that the mesh came from it too.
    EXPECT_EQ(completes[0][1].toString(), small);
    ASSERT_EQ(scene->GetModelObjects(false).size(), 1);
    const ModelData* data =
        ObjectIdList::Find(ModelDataRegistry(), scene->GetModelObjects(false)[0]->GetId());
    ASSERT_TRUE(data && data->GetMesh());
    EXPECT_EQ(data->GetMesh()->TriangleCount(), 12);

    // Cancelled at once, the big import adds nothing.
    completes.clear();
    ASSERT_TRUE(view->ImportFile(big));
    // No event loop runs between the start and the cancel, so a completion delivered through the
    // loop cannot slip in between them.
    view->ProgressCanceled(IMPORT);
    // That nothing arrives can be shown only by letting time pass with the event loop running.
    QTest::qWait(500);
    EXPECT_TRUE(completes.isEmpty());
    EXPECT_EQ(scene->GetModelObjects(false).size(), 1);
    // Cancelling nothing does nothing.
    view->ProgressCanceled(EXPORT_VXN);
    view->ProgressCanceled(IMPORT_VXS);

    // The view goes while an import runs: the load stops and its thread ends.
    ASSERT_TRUE(view->ImportFile(big));
    // Nothing is waited for here, so destroying the view has to bring the load to an end by
    // itself. TearDown then resets a pointer that is already empty.
    view.reset();
}

TEST_F(ViewIoFiles, AModelWithAnEmptyMeshDoesNotStopTheProjectSave) {
    // A model whose mesh has no corners at all is saved next to an ordinary one.
    ASSERT_TRUE(AddModel(QVector<float>(), "/m/empty.stl"));
    ASSERT_TRUE(AddModel(ToVector(jov::testing::Box(0, 0, 0, 10, 10, 10)), "/m/box.stl"));
    const QString path = env.File("with-empty.vxs");
    ASSERT_TRUE(Save(path, true));
    view->ResetWorkspace(128, 128, 200);
    ASSERT_TRUE(Import(path));
    // Triangles are summed over the models instead of counting models, so the test holds whether
    // or not the empty one comes back: 0 + 12 or 12 alone.
    int triangles = 0;
    for (ModelObject* model : scene->GetModelObjects(false)) {
        const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), model->GetId());
        if (data && data->GetMesh()) triangles += data->GetMesh()->TriangleCount();
    }
    EXPECT_EQ(triangles, 12) << "the box comes back whole";
}

TEST_F(ViewIoFiles, AnImportAndASaveAtOnceEachEndOnTheirOwn) {
    // The model is large so that its export is likely to be still running when the small import
    // ends.
    ASSERT_TRUE(AddModel(ToVector(jov::testing::SphereWithTriangles(30, 1000000)), "/m/big.stl"));
    const QString small = Write("small.stl", BinaryStl(jov::testing::Box(0, 0, 0, 8, 8, 8)));
    const QString junk = Write("junk.3mf", "not a package");
    QSignalSpy imported(view.get(), &View3DControl::signalImportComplete);
    QSignalSpy saved(view.get(), &View3DControl::signalExportComplete);
    QSignalSpy errors(view.get(), &View3DControl::signalErrorCode);

    // A large save outlives a small import's end and a failed import.
    const qint64 bytes =
        84 + 50 * qint64(jov::testing::SphereWithTriangles(30, 1000000).TriangleCount()) + 50 * 12;
    view->ExportStl(env.File("a.stl"));
    ASSERT_TRUE(view->ImportFile(small));
    ASSERT_TRUE(imported.wait(jov::testing::ScaledMs(kWaitMs)));
    ASSERT_TRUE(view->ImportFile(junk));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return errors.size() == 1; }, jov::testing::ScaledMs(kWaitMs)));
    // Tests the spy's contents instead of calling wait(), which needs a further signal: the save
    // may already have ended during the two waits above, and wait() would then time out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty(); }, jov::testing::ScaledMs(kWaitMs)))
        << "the save was dropped with the import";
    // The single error belongs to the junk import. A second one would mean that the save had
    // failed as well.
    EXPECT_EQ(errors.size(), 1);
    // The scene held the sphere when the save began; the box came later or not.
    const qint64 written = QFileInfo(env.File("a.stl")).size();
    EXPECT_TRUE(written == bytes || written == bytes - 50 * 12) << written;

    // A save that ends while an import runs leaves the import to finish.
    imported.clear();
    saved.clear();
    const QString big = Write("big.stl", BinaryStl(jov::testing::SphereWithTriangles(30, 400000)));
    ASSERT_TRUE(view->ImportFile(big));
    view->ExportStl(env.File("b.stl"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !saved.isEmpty() && !imported.isEmpty(); },
                                jov::testing::ScaledMs(kWaitMs)))
        << "saved " << saved.size() << ", imported " << imported.size();
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(ViewIoFiles, ProjectImportCancelledWhileLoadingAddsNothing) {
    ASSERT_TRUE(AddModel(ToVector(jov::testing::SphereWithTriangles(30, 400000)), "/m/big.stl"));
    const QString path = env.File("big.vxs");
    ASSERT_TRUE(Save(path, true));
    // Empties the scene, so the check for no models at the end cannot be upset by the sphere that
    // was saved.
    view->ResetWorkspace(128, 128, 200);

    QSignalSpy completes(view.get(), &View3DControl::signalImportComplete);
    ASSERT_TRUE(view->ImportFile(path));
    // A project load is cancelled under its own kind, IMPORT_VXS, where the STL import above uses
    // IMPORT.
    view->ProgressCanceled(IMPORT_VXS);
    QTest::qWait(1000);
    EXPECT_TRUE(completes.isEmpty());
    EXPECT_TRUE(scene->GetModelObjects(false).isEmpty());
    EXPECT_EQ(view->GetImportTask(), nullptr);
}

TEST_F(ViewIoFiles, SupportTestExportWritesTheModelWithoutProgress) {
    ModelObject* model = AddModel(ToVector(jov::testing::Box(0, 0, 0, 6, 7, 8)), "/m/s.stl");
    ASSERT_TRUE(model);
    QSignalSpy progress(view.get(), &View3DControl::signalProgressPercentage);
    QSignalSpy complete(view.get(), &View3DControl::signalExportComplete);
    const QString path = env.File("support-test.stl");
    // The export is requested through the scene's signal and not through the view's ExportStl, so
    // the test also needs the view to be connected to it.
    emit scene->signalExportStlFile(path, model->GetId());
    // wait() counts from this call, so it relies on the completion arriving through the event loop
    // and not during the emit above.
    ASSERT_TRUE(complete.wait(jov::testing::ScaledMs(kWaitMs)));
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_EQ(QFileInfo(path).size(), 84 + 50 * 12);
    EXPECT_TRUE(scene->GetSupportControl()->IsExportDone());
}

TEST_F(ViewIoFiles, LegacyProjectKeepsStoredPositionsWithItsSupports) {
    const jov::testing::Soup box = jov::testing::Box(40, 50, 0, 50, 60, 10);
    const jov::testing::Soup tetra = jov::testing::Tetrahedron(6);
    // The calls append in file order, so the support and base records follow the first mesh, and
    // the tetrahedron starts a segment of its own. In the first support argument the shift binds
    // before the or: 501 fills the low 16 bits and 50 the bits above.
    const QByteArray good = QByteArray::fromStdString(LegacyWriter()
                                                          .Mesh(box)
                                                          .Support(501 | 50 << 16, 2, 50)
                                                          .Base(1)
                                                          .Segment(0xDA, 0)
                                                          .Mesh(tetra)
                                                          .EmptySupport()
                                                          .Marker(0xED)
                                                          .Bytes());
    ASSERT_TRUE(Import(Write("legacy.vxs", good)));
    const QList<ModelObject*> models = scene->GetModelObjects(false);
    ASSERT_EQ(models.size(), 2);
    // Not placed: the box stays where the file has it.
    const BoundingBox stored = models[0]->GetBoundingBox();
    EXPECT_LT((stored.GetMin() - QVector3D(40, 50, 0)).length(), 1e-4f);
    EXPECT_LT((stored.GetMax() - QVector3D(50, 60, 10)).length(), 1e-4f);
}

// A legacy project's manual supports are generated after its models were
// added; the import ends once they are in, and its history is the import
// alone, as when they were generated inside the completion.
TEST_F(ViewIoFiles, ALegacyProjectImportEndsWithItsManualSupportsGenerated) {
    // Stops the test here if the support library is not loaded, instead of letting it fail later
    // with a puzzling count of zero.
    ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
    LegacyWriter writer;
    // The box spans z 5 to 15, which leaves the gap to the plate that a support needs.
    writer.Mesh(jov::testing::Box(40, 50, 5, 50, 60, 15));
    // One cylinder of the older form under the box, 5 mm over the plate.
    writer.Marker(0xCB).Word(4 + 30).Word(1);
    writer.Float(0.3f).Floats({-3, -2, -5}).Floats({0, 0, -1}).Raw(2);
    writer.Marker(0xED);
    // Counts the visible supports of the USER kind over all models, passing over a model that has
    // no support data.
    const auto manualSupports = [this] {
        int count = 0;
        for (ModelObject* model : scene->GetModelObjects(false)) {
            const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), model->GetId());
            if (!data) continue;
            for (SupportObject* support : data->GetSupportObjects(USER))
                count += support->IsVisible() ? 1 : 0;
        }
        return count;
    };
    // Starts at -1 so that a completion that never came can be told from one that found no
    // supports, which gives 0.
    int atCompletion = -1;
    // Ends the connection when the test body returns. The view lives on until TearDown, and the
    // lambda refers to locals that are gone by then.
    QObject context;
    // The count is taken inside the completion signal. Taken after Import returns, it could
    // include supports that were added later and would hide a completion sent too early.
    QObject::connect(view.get(), &View3DControl::signalImportComplete, &context,
                     [&] { atCompletion = manualSupports(); });
    QSignalSpy loaded(scene, &SceneManager::signalSupportsLoaded);
    ASSERT_TRUE(Import(Write("manual.vxs", QByteArray::fromStdString(writer.Bytes()))));
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_GE(atCompletion, 1) << "the import ended before its supports were in";
    EXPECT_FALSE(scene->IsLoadingSupports());
    // Generating the supports must not leave the control in a support mode once the import is
    // over.
    EXPECT_EQ(scene->GetSupportControl()->GetMode(), NOTSUPPORT);
    const QUndoStack* stack = UndoManager::Instance()->MainStack();
    // One step in all: the supports' generation, although it runs after the models were added,
    // must not put an entry of its own on the stack.
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->command(0)->text(), QStringLiteral("Import"));
}
