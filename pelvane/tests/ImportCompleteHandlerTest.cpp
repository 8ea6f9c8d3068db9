/*
 * Drives the handler that turns loaded file data into models in a scene. Triangle soups built in
 * memory serve for the formats that give vertex lists, while 3MF and project files are written to
 * a temporary folder and read back with the real loaders. OnImportComplete takes that data and
 * answers DONE, FAILED or CANCELLED, or RUNNING in stepped mode, after which Step must be called
 * until another answer comes. The outcome is then read from the handler's model ids and error
 * code, from the scene's selection and drawing flag, and from the model data registry.
 */
#include "IO/ImportCompleteHandler.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <limits>

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/MeshUploader.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/LoadResult.h"
#include "JovFile/ThreemfLoader.h"
#include "JovFile/ThreemfWriter.h"
#include "ModelFileTestSupport.h"
#include "ThreemfTestFiles.h"

using jov::testing::TempFolder;

namespace {

// An indexed box for the 3MF writer.
struct IndexedMesh {
    // Three floats for each corner; triangles holds three corner indices for each triangle.
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
};

IndexedMesh IndexedBox(float sx, float sy, float sz) {
    IndexedMesh mesh;
    // The bits of i choose the corner: bit 0 is x, bit 1 is y and bit 2 is z. Corner 5 is
    // therefore (sx, 0, sz).
    for (int i = 0; i < 8; ++i)
        mesh.vertices.insert(mesh.vertices.end(),
                             {(i & 1) ? sx : 0, (i & 2) ? sy : 0, (i & 4) ? sz : 0});
    // Two triangles for each of the six faces, wound so that their normals point outwards. The
    // first, 0, 2, 1, faces down from the bottom.
    mesh.triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                      2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return mesh;
}

ThreemfTransform Shift(float x, float y, float z) {
    ThreemfTransform t;
    // The translation sits in the fourth column, one row for each axis; the other entries keep
    // what a default transform holds.
    t.m[0][3] = x;
    t.m[1][3] = y;
    t.m[2][3] = z;
    return t;
}

struct HandlerTest : testing::Test {
    NullMeshUploader uploader;
    std::unique_ptr<SceneManager> scene;
    std::unique_ptr<ImportCompleteHandler> handler;
    TempFolder folder{"import-complete"};

    void SetUp() override {
        // The uploader is made current before there is a scene and is withdrawn only after the
        // scene and its late deletions are gone, so it is in place for as long as meshes can
        // exist.
        MeshUploader::SetCurrent(&uploader);
        // The boundary test further down repeats the 64 and 40, so they have to be changed
        // together.
        SceneSetting::Instance()->SetPlatformSize(64, 40, 120);
        scene = std::make_unique<SceneManager>();
        scene->EnsureSceneInitialized();
        handler = std::make_unique<ImportCompleteHandler>(scene.get());
    }
    void TearDown() override {
        // The handler was given a bare pointer to the scene, so it goes first.
        handler.reset();
        scene->ResetScene();
        scene.reset();
        // Objects released with deleteLater normally wait for an event loop, and none runs here.
        // Sending the deferred deletes by hand destroys them now, before the uploader is
        // withdrawn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MeshUploader::SetCurrent(nullptr);
    }

    std::unique_ptr<ImportOutputDataVertexList> Soups(const QList<jov::testing::Soup>& soups) {
        auto output = std::make_unique<ImportOutputDataVertexList>();
        // Each soup fills one new array in the output, and the handler makes one model from each
        // array.
        for (const jov::testing::Soup& soup : soups) *output->AppendArray() = ToVector(soup);
        return output;
    }

    // Reads a 3MF file as the load task does.
    std::unique_ptr<ImportOutputData3mfReader> Read(const QString& path, FileFormat format) {
        auto output = std::make_unique<ImportOutputData3mfReader>();
        // Standard 3MF files and project files are read by different loaders, so the format passed
        // here must be the one later given to OnImportComplete.
        std::unique_ptr<ThreemfLoader> loader(format == FORMAT_3MF ? new StdThreemfLoader
                                                                   : new ThreemfLoader);
        // EXPECT and not ASSERT, because an ASSERT needs a function returning void and this one
        // returns the output.
        EXPECT_EQ(loader->LoadFile(path, output.get()), LoadResult::kSuccess);
        return output;
    }
};

TEST_F(HandlerTest, AnStlBecomesOneSelectedModelOnThePlatform) {
    auto output = Soups({jov::testing::Box(5, 5, 5, 10, 12, 9)});
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_STL, "part.stl"),
              ImportCompleteHandler::DONE);
    ASSERT_EQ(handler->GetModelIds().size(), 1);
    ModelObject* model = FindModelObjectById(handler->GetModelIds().first());
    ASSERT_NE(model, nullptr);
    // The soup starts at z = 5, so a bottom at 0 shows that the model was set down on the
    // platform.
    EXPECT_NEAR(model->GetBoundingBox().GetMin().z(), 0.0f, 1e-5f);
    EXPECT_EQ(scene->GetSelectedIds(), handler->GetModelIds());
    EXPECT_TRUE(scene->Objects().IsDrawEnabled());
    EXPECT_FALSE(handler->IsBusy());
    EXPECT_EQ(handler->GetErrorCode(), 0);
}

TEST_F(HandlerTest, AFileWithoutTrianglesFailsAndCornersNotFiniteAreLeftOut) {
    // STL and OBJ share a code, while the other formats have their own. Each must be reported for
    // a file that was read but holds no triangle.
    struct Case {
        FileFormat format;
        int code;
    } cases[] = {{FORMAT_STL, LoadResult::kStlUnreadable},
                 {FORMAT_OBJ, LoadResult::kStlUnreadable},
                 {FORMAT_STEP, LoadResult::kStepUnreadable},
                 {FORMAT_IGES, LoadResult::kIgesUnreadable},
                 {FORMAT_PROJECT_LEGACY, LoadResult::kProjectUnreadable}};
    for (const Case& c : cases) {
        auto empty = std::make_unique<ImportOutputDataVertexList>();
        // The output is not without arrays: it holds one array with nothing in it, which must not
        // become an empty model.
        empty->AppendArray();
        EXPECT_EQ(handler->OnImportComplete(empty.get(), c.format, "none"),
                  ImportCompleteHandler::FAILED);
        EXPECT_EQ(handler->GetErrorCode(), c.code);
        EXPECT_TRUE(scene->GetModelObjects(false).isEmpty()) << "no empty model";
    }

    // One corner not a number: its triangle goes, the box of the rest stays.
    jov::testing::Soup box = jov::testing::Box(0, 0, 0, 10, 10, 10);
    auto output = Soups({box});
    (*output->GetList()->first())[4] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_STL, "nan.stl"),
              ImportCompleteHandler::DONE);
    ASSERT_EQ(handler->GetModelIds().size(), 1);
    const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), handler->GetModelIds()[0]);
    ASSERT_TRUE(data && data->GetMesh());
    // The box has 12 triangles and lost the one with the bad corner.
    EXPECT_EQ(data->GetMesh()->TriangleCount(), 11);
    const BoundingBox b = FindModelObjectById(handler->GetModelIds()[0])->GetBoundingBox();
    // The size is still 10 because the remaining triangles use all the corners of the box, and the
    // bad value did not get into its bounds.
    EXPECT_NEAR(b.SizeX(), 10.0f, 1e-4f);
    EXPECT_NEAR(b.SizeZ(), 10.0f, 1e-4f);
}

TEST_F(HandlerTest, ALegacyProjectKeepsItsModelsWhenItsSupportsCannotBeRead) {
    // The second callback loads a legacy project's supports, and its false means they could not be
    // read. The import must still end as DONE and keep the model.
    handler->SetSupportLoaders([](const QList<ProjectSupportRecord>&, const QString&) {},
                               [](const QString&) { return false; }, [] {});
    auto output = Soups({jov::testing::Box(0, 0, 0, 10, 10, 10)});
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_PROJECT_LEGACY, "old.vxn"),
              ImportCompleteHandler::DONE);
    EXPECT_EQ(handler->GetModelIds().size(), 1);
    EXPECT_EQ(scene->GetModelObjects(false).size(), 1);
}

TEST_F(HandlerTest, ACancelDuringAVertexListStopsAfterTheMeshBeingAdded) {
    auto output = Soups(
        {jov::testing::Tetrahedron(2), jov::testing::Tetrahedron(3), jov::testing::Tetrahedron(4)});
    bool drawingOff = false;
    // The connection is direct, so the slot runs inside the import while a mesh is being added.
    // That is how a cancel can arrive in the middle of a call that does not return until it is
    // finished.
    QObject::connect(scene.get(), &SceneManager::signalUpdateInformation, [&] {
        drawingOff = !scene->Objects().IsDrawEnabled();
        handler->Cancel();
    });
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_STL, "a.stl"),
              ImportCompleteHandler::CANCELLED);
    EXPECT_TRUE(drawingOff);
    // The mesh added before the cancel stays in the scene. A stepped 3MF import behaves
    // differently: there a cancel takes its models out again.
    EXPECT_EQ(handler->GetModelIds().size(), 1);
    // The request is used up by the import it stopped, so it cannot cancel the next one.
    EXPECT_FALSE(handler->IsCancelRequested());
    EXPECT_TRUE(scene->Objects().IsDrawEnabled());
}

// A cancel of a legacy project returns at once, handling no event: while its
// meshes are added they stop after the one being added; while its supports
// load, their loading is stopped.
TEST_F(HandlerTest, ACancelOfALegacyProjectReturnsAtOnceAndStopsWhatRuns) {
    // In the first case the cancel comes with the first of three meshes, so one model exists and
    // the supports are never loaded. In the second all three are in, one support load has begun,
    // and it is stopped once.
    struct Case {
        const char* when;
        bool duringSupports;
        int models, supportLoads, supportStops;
    } cases[] = {{"while its meshes are added", false, 1, 0, 0},
                 {"while its supports load", true, 3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        scene->ResetScene();
        int loads = 0, stops = 0;
        bool cancelled = false, handledInCancel = false;
        // A cancel as the progress window's button makes it; an event posted
        // before it must still be waiting when it returns.
        const auto cancel = [&] {
            // The selection signal may come more than once in an import, and only its first
            // arrival is to cancel.
            if (cancelled) return;
            cancelled = true;
            bool handled = false;
            // A queued call runs only when events are processed. If handled is already true
            // straight after Cancel, then Cancel must have processed events itself.
            QMetaObject::invokeMethod(
                scene.get(), [&handled] { handled = true; }, Qt::QueuedConnection);
            handler->Cancel();
            // The flag is copied before the next line lets the queued call run, or it would say
            // nothing about Cancel.
            handledInCancel = handled;
            // The queued call refers to the local variable handled, so it has to run before this
            // function returns.
            QCoreApplication::processEvents();
        };
        handler->SetSupportLoaders([](const QList<ProjectSupportRecord>&, const QString&) {},
                                   [&](const QString&) {
                                       ++loads;
                                       if (c.duringSupports) cancel();
                                       return true;
                                   },
                                   [&] { ++stops; });
        // A legacy project's models keep their place: the first one added is
        // selected.
        const QMetaObject::Connection added =
            QObject::connect(scene.get(), &SceneManager::signalModelSelectChanged, [&] {
                // In the other case the cancel comes from the support loader above, so this signal
                // is ignored.
                if (!c.duringSupports) cancel();
            });
        auto output = Soups({jov::testing::Tetrahedron(2), jov::testing::Tetrahedron(3),
                             jov::testing::Tetrahedron(4)});
        EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_PROJECT_LEGACY, "old.vxs"),
                  ImportCompleteHandler::CANCELLED);
        // The slot refers to variables of this pass of the loop, so it must not outlive it; the
        // scene itself is used again by the next case.
        QObject::disconnect(added);
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(handledInCancel) << "the cancel handled events";
        EXPECT_EQ(handler->GetModelIds().size(), c.models);
        EXPECT_EQ(loads, c.supportLoads);
        EXPECT_EQ(stops, c.supportStops);
        EXPECT_FALSE(handler->IsBusy());
        EXPECT_TRUE(scene->Objects().IsDrawEnabled());
    }
}

TEST_F(HandlerTest, AStandard3mfGroupIsPlacedAndItsOutlierSetBesideTheLargestModel) {
    JovCore::ThreemfWriter writer;
    // "big" has the largest volume and is the model the outlier is set beside. "far" is placed 500
    // mm away from it, while "near" is close enough to belong to the group.
    const IndexedMesh big = IndexedBox(20, 10, 8), small = IndexedBox(2, 2, 2),
                      near = IndexedBox(3, 3, 3);
    ASSERT_TRUE(writer.AddModelMeshObject("big", big.vertices, big.triangles));
    ASSERT_TRUE(writer.AddModelMeshObject("far", small.vertices, small.triangles));
    ASSERT_TRUE(writer.AddModelMeshObject("near", near.vertices, near.triangles));
    ASSERT_TRUE(writer.AddBuildItem("big", Shift(100, 100, 30)));
    ASSERT_TRUE(writer.AddBuildItem("far", Shift(100 + 500, 100, 30)));
    ASSERT_TRUE(writer.AddBuildItem("near", Shift(100 + 25, 100 + 2, 34)));
    const QString path = ToQString(folder.File("group.3mf"));
    ASSERT_TRUE(writer.WriteFile(path.toStdString(), {}));

    auto output = Read(path, FORMAT_3MF);
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_3MF, path),
              ImportCompleteHandler::DONE);
    // The ids come in the order of the build items: 0 is big, 1 is far and 2 is near.
    const QList<ModelObject*> models = FindModelObjectsByIds(handler->GetModelIds());
    ASSERT_EQ(models.size(), 3);
    const BoundingBox bigBox = models[0]->GetModelBoundingBox();
    const BoundingBox nearBox = models[2]->GetModelBoundingBox();
    EXPECT_NEAR(bigBox.SizeX(), 20, 1e-4);
    // The group lands with its bottom on the platform, its layout kept.
    EXPECT_NEAR(std::min(bigBox.GetMin().z(), nearBox.GetMin().z()), 0.0f, 1e-4f);
    // The distances of 25, 2 and 4 are the differences between the two build items, for example 34
    // - 30 = 4 in z.
    EXPECT_NEAR(nearBox.GetMin().x() - bigBox.GetMin().x(), 25, 1e-3);
    EXPECT_NEAR(nearBox.GetMin().y() - bigBox.GetMin().y(), 2, 1e-3);
    EXPECT_NEAR(nearBox.GetMin().z() - bigBox.GetMin().z(), 4, 1e-3);
    // The outlier sits at the reference's minimum corner, half its height up.
    const QVector3D position = models[1]->GetBehavior()->GetPosition();
    EXPECT_NEAR(position.x(), bigBox.GetMin().x(), 1e-4);
    EXPECT_NEAR(position.y(), bigBox.GetMin().y(), 1e-4);
    // The outlier is 2 mm high, so half its height is 1.
    EXPECT_NEAR(position.z(), 1.0f, 1e-4);
}

// Many instances of one mesh, as components of one object and as build
// items: each is a model, placed as its instance with the layout kept, the
// last one alone selected, and those that leave the plate marked outside.
TEST_F(HandlerTest, AStandard3mfOfManyInstancesMakesEachAModelWithTheSceneChecked) {
    constexpr int kCount = 600;
    // The same 600 places are imported twice, once as components under a single build item and
    // once as 600 build items; both must give the same models.
    for (const bool asComponents : {true, false}) {
        Lib3mfFileBuilder builder;
        const int mesh = builder.AddMesh(jov::testing::Box(0, 0, 0, 2, 2, 2));
        std::vector<std::pair<int, QMatrix4x4>> components;
        for (int i = 0; i < kCount; ++i) {
            // Rows of 30 across the 64 mm plate and beyond; the 20 rows go
            // past its 40 mm, all within the group's reach (no outlier).
            const QMatrix4x4 place =
                Placement(0, 0, 0, float(i % 30) * 2.5f, float(i / 30) * 2.5f, 0);
            if (asComponents)
                components.emplace_back(mesh, place);
            else
                builder.AddBuildItem(mesh, place);
        }
        if (asComponents) builder.AddBuildItem(builder.AddComponents(components));
        const QString path = ToQString(folder.File(asComponents ? "parts.3mf" : "items.3mf"));
        ASSERT_TRUE(builder.Write(path.toStdString()));

        auto output = Read(path, FORMAT_3MF);
        ASSERT_EQ(handler->OnImportComplete(output.get(), FORMAT_3MF, path),
                  ImportCompleteHandler::DONE);
        const QList<ModelObject*> models = FindModelObjectsByIds(handler->GetModelIds());
        ASSERT_EQ(models.size(), kCount) << asComponents;
        // The group is moved as a whole when it is placed, so x and y are compared with those of
        // the first model and not with the file's numbers.
        const QVector3D first = models[0]->GetModelBoundingBox().GetMin();
        int outside = 0;
        for (int i = 0; i < kCount; ++i) {
            const BoundingBox box = models[i]->GetModelBoundingBox();
            EXPECT_NEAR(box.GetMin().x() - first.x(), float(i % 30) * 2.5f, 1e-3) << i;
            EXPECT_NEAR(box.GetMin().y() - first.y(), float(i / 30) * 2.5f, 1e-3) << i;
            EXPECT_NEAR(box.GetMin().z(), 0.0f, 1e-4) << i;
            EXPECT_EQ(scene->Objects().FindById(models[i]->GetId()), models[i]);
            // Worked out here from the box and the 64 by 40 mm plate, independently of the scene's
            // own check. The group is 29 * 2.5 + 2 = 74.5 mm by 49.5 mm, so it cannot fit.
            const bool off = box.GetMin().x() < 0 || box.GetMax().x() > 64 ||
                             box.GetMin().y() < 0 || box.GetMax().y() > 40;
            EXPECT_EQ(models[i]->IsOutOfBoundary(), off) << i;
            outside += off ? 1 : 0;
        }
        // If no model were outside, the comparison in the loop would also pass for a mark that is
        // never set.
        EXPECT_GT(outside, 0) << "the group is larger than the plate";
        EXPECT_EQ(scene->GetSelectedIds(), QList<QString>{models.last()->GetId()});
        output.reset();
        scene->ResetScene();
        // ResetScene has emptied the scene, so it has to be set up again before the second file
        // goes in.
        scene->EnsureSceneInitialized();
    }
}

// In steps, each call adds at least one model and the end is the same
// scene as in one go; a cancel between steps takes the file's models out
// and leaves the models before it, selected as they were.
TEST_F(HandlerTest, AStandard3mfInStepsEndsAsInOneGoOrCancelsBackToTheSceneBefore) {
    constexpr int kCount = 50;
    Lib3mfFileBuilder builder;
    const int mesh = builder.AddMesh(jov::testing::Box(0, 0, 0, 2, 2, 2));
    for (int i = 0; i < kCount; ++i)
        builder.AddBuildItem(mesh, Placement(0, 0, 0, float(i % 10) * 3, float(i / 10) * 3, 0));
    const QString path = ToQString(folder.File("steps.3mf"));
    ASSERT_TRUE(builder.Write(path.toStdString()));

    // The file is first imported in one go; its boxes are the layout that the stepped import has
    // to match.
    auto whole = Read(path, FORMAT_3MF);
    ASSERT_EQ(handler->OnImportComplete(whole.get(), FORMAT_3MF, path),
              ImportCompleteHandler::DONE);
    QList<BoundingBox> boxes;
    for (ModelObject* model : FindModelObjectsByIds(handler->GetModelIds()))
        boxes << model->GetModelBoundingBox();

    handler->SetStepped(true);
    auto stepped = Read(path, FORMAT_3MF);
    // In stepped mode this call only starts the import; the models come from the calls to Step.
    ASSERT_EQ(handler->OnImportComplete(stepped.get(), FORMAT_3MF, path),
              ImportCompleteHandler::RUNNING);
    EXPECT_TRUE(handler->IsBusy());
    EXPECT_FALSE(scene->Objects().IsDrawEnabled());
    int steps = 0, result = ImportCompleteHandler::RUNNING;
    // The limit on steps keeps the test from hanging if the handler should never finish.
    while (result == ImportCompleteHandler::RUNNING && steps < 10 * kCount) {
        // The argument is the budget for one step. With 0 it is used up at once, yet each call
        // must still add a model, or the import would make no progress.
        result = handler->Step(0);
        ++steps;
        if (result == ImportCompleteHandler::RUNNING) {
            EXPECT_EQ(handler->GetModelIds().size(), steps) << "one model a step at a budget of 0";
        }
    }
    ASSERT_EQ(result, ImportCompleteHandler::DONE);
    EXPECT_FALSE(handler->IsBusy());
    EXPECT_TRUE(scene->Objects().IsDrawEnabled());
    const QList<ModelObject*> models = FindModelObjectsByIds(handler->GetModelIds());
    ASSERT_EQ(models.size(), kCount);
    // The second group lands beside the first; its layout is the same.
    for (int i = 0; i < kCount; ++i) {
        // Both corners are taken relative to the first model of their own group, which cancels out
        // the different places of the two groups.
        const QVector3D a = boxes[i].GetMin() - boxes[0].GetMin();
        const QVector3D b =
            models[i]->GetModelBoundingBox().GetMin() - models[0]->GetModelBoundingBox().GetMin();
        EXPECT_NEAR((a - b).length(), 0.0f, 1e-3f) << i;
    }
    EXPECT_EQ(scene->GetSelectedIds(), QList<QString>{models.last()->GetId()});

    // A cancel part way: the registry and the selection as before the open.
    const QList<QString> beforeCancel = ObjectIdList::Ids(ModelDataRegistry());
    const QList<QString> selectedBeforeCancel = scene->GetSelectedIds();
    auto cancelled = Read(path, FORMAT_3MF);
    ASSERT_EQ(handler->OnImportComplete(cancelled.get(), FORMAT_3MF, path),
              ImportCompleteHandler::RUNNING);
    // 20 of the 50 models are added, so the cancel falls in the middle of the file.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(handler->Step(0), ImportCompleteHandler::RUNNING);
    EXPECT_EQ(ModelDataRegistry().size(), beforeCancel.size() + 20);
    // Cancel only records the request. The models are taken out by the following calls to Step,
    // which may need several turns before they answer CANCELLED; the loop allows for that but
    // stops after 100.
    handler->Cancel();
    steps = 0;
    do {
        result = handler->Step(0);
    } while (result == ImportCompleteHandler::RUNNING && ++steps < 100);
    ASSERT_EQ(result, ImportCompleteHandler::CANCELLED);
    // Models that were taken out may be waiting for deferred deletion, so that is completed before
    // the registry is compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ObjectIdList::Ids(ModelDataRegistry()), beforeCancel);
    EXPECT_TRUE(handler->GetModelIds().isEmpty());
    EXPECT_EQ(scene->GetSelectedIds(), selectedBeforeCancel);
    EXPECT_FALSE(handler->IsBusy());
    EXPECT_TRUE(scene->Objects().IsDrawEnabled());
    // Checks the lookup by id as well as the list: the older models must still be found and, on
    // the next line, nothing else may be left over.
    for (const QString& id : beforeCancel) EXPECT_NE(scene->Objects().FindById(id), nullptr);
    EXPECT_EQ(scene->Objects().ModelsAndFloors().size(), beforeCancel.size());
}

TEST_F(HandlerTest, AStandard3mfWithoutVolumeStillHasAReference) {
    JovCore::ThreemfWriter writer;
    // A height of 0 gives both meshes a volume of 0, so choosing the largest model by volume finds
    // none larger than the other, and still one has to serve as the reference.
    IndexedMesh flat = IndexedBox(10, 10, 0);
    ASSERT_TRUE(writer.AddModelMeshObject("flat", flat.vertices, flat.triangles));
    ASSERT_TRUE(writer.AddModelMeshObject("flat2", flat.vertices, flat.triangles));
    ASSERT_TRUE(writer.AddBuildItem("flat", Shift(5, 5, 7)));
    ASSERT_TRUE(writer.AddBuildItem("flat2", Shift(20, 5, 7)));
    const QString path = ToQString(folder.File("flat.3mf"));
    ASSERT_TRUE(writer.WriteFile(path.toStdString(), {}));
    auto output = Read(path, FORMAT_3MF);
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_3MF, path),
              ImportCompleteHandler::DONE);
    const QList<ModelObject*> models = FindModelObjectsByIds(handler->GetModelIds());
    ASSERT_EQ(models.size(), 2);
    for (ModelObject* model : models)
        EXPECT_NEAR(model->GetModelBoundingBox().GetMin().z(), 0.0f, 1e-4f);
    // The build items are at x = 5 and x = 20, and that distance of 15 must survive the placing.
    EXPECT_NEAR(models[1]->GetModelBoundingBox().GetMin().x() -
                    models[0]->GetModelBoundingBox().GetMin().x(),
                15, 1e-3);
}

TEST_F(HandlerTest, AFailedImportReportsItsCodeAndTheNextStartsClean) {
    // The reader has not loaded any file, so the handler gets output with nothing behind it.
    ImportOutputData3mfReader unread;
    EXPECT_EQ(handler->OnImportComplete(&unread, FORMAT_3MF, "x.3mf"),
              ImportCompleteHandler::FAILED);
    EXPECT_EQ(handler->GetErrorCode(), LoadResult::kThreemfUnreadable);
    EXPECT_TRUE(handler->GetModelIds().isEmpty());
    EXPECT_TRUE(scene->Objects().IsDrawEnabled());

    auto output = Soups({jov::testing::Tetrahedron(2)});
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_STL, "a.stl"),
              ImportCompleteHandler::DONE);
    // The same handler is used again, so a 0 here shows that the earlier code was cleared.
    EXPECT_EQ(handler->GetErrorCode(), 0);
    EXPECT_EQ(handler->GetModelIds().size(), 1);
}

// A 3MF or project file that would add nothing, or an empty model in place
// of a mesh too large for one import array, fails with its file's code and
// adds no model at all.
TEST_F(HandlerTest, FilesThatWouldLoadNothingFailWithTheirCodeAndAddNoModel) {
    const IndexedMesh box = IndexedBox(4, 4, 4);
    const IndexedMesh triangle{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}};
    const IndexedMesh empty;
    struct Case {
        const char* name;
        FileFormat format;
        // Objects (name, mesh), each placed by one build item when listed.
        std::vector<std::pair<std::string, const IndexedMesh*>> objects;
        // When false, the object is in the file but no build item refers to it, so the build is
        // empty.
        bool placed;
        int code;  // 0: the import succeeds
        int models;
    };
    const int threemf = LoadResult::kThreemfUnreadable, project = LoadResult::kProjectUnreadable;
    // A mesh over the limit refuses the whole file, even with a good triangle listed before it. An
    // empty mesh is merely left out when another one has something to load, but is an error when
    // it is alone.
    const Case cases[] = {
        {"3mf, empty build", FORMAT_3MF, {{"box", &box}}, false, threemf, 0},
        {"3mf, empty mesh", FORMAT_3MF, {{"e", &empty}}, true, threemf, 0},
        {"3mf, a mesh over the limit",
         FORMAT_3MF,
         {{"t", &triangle}, {"box", &box}},
         true,
         threemf,
         0},
        {"3mf, an empty mesh beside a triangle",
         FORMAT_3MF,
         {{"e", &empty}, {"t", &triangle}},
         true,
         0,
         1},
        {"project, empty build", FORMAT_PROJECT, {{"box", &box}}, false, project, 0},
        {"project, empty mesh", FORMAT_PROJECT, {{"e", &empty}}, true, project, 0},
        {"project, a mesh over the limit",
         FORMAT_PROJECT,
         {{"t", &triangle}, {"box", &box}},
         true,
         project,
         0},
        {"project, an empty mesh beside a triangle",
         FORMAT_PROJECT,
         {{"e", &empty}, {"t", &triangle}},
         true,
         0,
         1},
    };
    // The limit stands for what one import array holds (about 59.6 M
    // triangles): the box's 12 triangles are over it.
    handler->SetMostTrianglesPerMesh(11);
    // Gives each case a file name of its own.
    int n = 0;
    for (const Case& c : cases) {
        JovCore::ThreemfWriter writer;
        for (const auto& [name, mesh] : c.objects) {
            ASSERT_TRUE(writer.AddModelMeshObject(name, mesh->vertices, mesh->triangles)) << c.name;
            if (c.placed) {
                ASSERT_TRUE(writer.AddBuildItem(name, Shift(10, 10, 0))) << c.name;
            }
        }
        const QString path = ToQString(
            folder.File("case" + std::to_string(n++) + (c.format == FORMAT_3MF ? ".3mf" : ".vxs")));
        ASSERT_TRUE(writer.WriteFile(path.toStdString(), {})) << c.name;
        // The scene is not reset between cases and two of them add a model each, so only the
        // difference is compared.
        const int modelsBefore = scene->GetVisibleObjects().size();
        auto output = Read(path, c.format);
        const int result = handler->OnImportComplete(output.get(), c.format, path);
        EXPECT_EQ(result, c.code ? ImportCompleteHandler::FAILED : ImportCompleteHandler::DONE)
            << c.name;
        if (c.code) {
            EXPECT_EQ(handler->GetErrorCode(), c.code) << c.name;
        }
        EXPECT_EQ(handler->GetModelIds().size(), c.models) << c.name;
        EXPECT_EQ(scene->GetVisibleObjects().size() - modelsBefore, c.models) << c.name;
        EXPECT_TRUE(scene->Objects().IsDrawEnabled()) << c.name;
    }
}

TEST_F(HandlerTest, AProjectAlternatesNewMeshesAndCopiesAndCountsFloorsOnce) {
    JovCore::ThreemfWriter writer;
    // Both are boxes, but the part is written as a model object and the floor as a plain mesh
    // object, and that is what the import goes by.
    const IndexedMesh box = IndexedBox(4, 4, 4), floor = IndexedBox(1, 1, 1);
    ASSERT_TRUE(writer.AddModelMeshObject("part", box.vertices, box.triangles));
    ASSERT_TRUE(writer.AddMeshObject("floor", floor.vertices, floor.triangles));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.AddBuildItem("part", Shift(10 + 6 * i, 10, 0)));
    ThreemfTransform floorAt = Shift(0, 0, 0);
    // The floor's mesh is 1 mm high, so scaling z by 2 makes it 2 mm.
    floorAt.m[2][2] = 2.0f;  // a floor of 2 mm
    ASSERT_TRUE(writer.AddBuildItem("floor", floorAt));
    ASSERT_TRUE(writer.AddBuildItem("floor", floorAt));
    const QString path = ToQString(folder.File("project.vxs"));
    ASSERT_TRUE(writer.WriteFile(path.toStdString(), {}));

    auto output = Read(path, FORMAT_PROJECT);
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_PROJECT, path),
              ImportCompleteHandler::DONE);
    // The two floor items have the same height, and it is listed once.
    EXPECT_EQ(handler->GetFloorHeights(), QList<float>{2.0f});
    const QList<ModelObject*> models = FindModelObjectsByIds(handler->GetModelIds());
    ASSERT_GE(models.size(), 3);
    auto meshOf = [](ModelObject* m) {
        return ObjectIdList::Find(ModelDataRegistry(), m->GetId())->GetMesh();
    };
    // The three items share one mesh in the file. The second model uses the mesh of the first as a
    // copy, and the third gets a new one.
    EXPECT_EQ(meshOf(models[0]), meshOf(models[1]));
    EXPECT_NE(meshOf(models[0]), meshOf(models[2]));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(models[i]->GetBehavior()->GetPosition().x(), 10 + 6 * i, 1e-4) << i;
}

TEST_F(HandlerTest, AProjectItemReachesItsMeshThroughNestedComponentsOrIsRefused) {
    // A components object as the first component: followed down to the mesh.
    Lib3mfFileBuilder nested;
    const int mesh = nested.AddMesh(jov::testing::Box(0, 0, 0, 4, 4, 4));
    // Only this inner component carries a shift, so finding x = 12 below proves that the
    // transforms on the way down to the mesh are applied.
    const int model = nested.AddComponents({{mesh, Placement(0, 0, 0, 12, 10, 2)}});
    // The outer object has two components, but only the first is followed, so the item makes one
    // model and not two.
    nested.AddBuildItem(nested.AddComponents({{model, {}}, {mesh, {}}}));
    const QString good = ToQString(folder.File("nested.vxs"));
    ASSERT_TRUE(nested.Write(good.toStdString()));
    auto output = Read(good, FORMAT_PROJECT);
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_PROJECT, good),
              ImportCompleteHandler::DONE);
    const QList<ModelObject*> models = FindModelObjectsByIds(handler->GetModelIds());
    ASSERT_EQ(models.size(), 1);
    EXPECT_NEAR(models[0]->GetBehavior()->GetPosition().x(), 12, 1e-4);
    // The models of the good file stay in the scene, so the refused file is measured against this
    // count.
    const int before = ModelDataRegistry().size();

    // An item whose first components lead to no mesh: the file is refused
    // whole, and the item before it makes no model either.
    Lib3mfFileBuilder meshless;
    const int part = meshless.AddMesh(jov::testing::Box(0, 0, 0, 4, 4, 4));
    meshless.AddBuildItem(meshless.AddComponents({{part, {}}}));
    // The first component is a components object with nothing in it. The mesh in second place does
    // not rescue the item, because the search goes down the first components only.
    meshless.AddBuildItem(meshless.AddComponents({{meshless.AddComponents({}), {}}, {part, {}}}));
    const QString bad = ToQString(folder.File("meshless.vxs"));
    ASSERT_TRUE(meshless.Write(bad.toStdString()));
    output = Read(bad, FORMAT_PROJECT);
    EXPECT_EQ(handler->OnImportComplete(output.get(), FORMAT_PROJECT, bad),
              ImportCompleteHandler::FAILED);
    EXPECT_EQ(handler->GetErrorCode(), LoadResult::kProjectUnreadable);
    EXPECT_TRUE(handler->GetModelIds().isEmpty());
    EXPECT_EQ(ModelDataRegistry().size(), before);
}

// A support whose length, radius or depth is no finite number of a sensible
// size refuses the project whole, before any model is added.
TEST_F(HandlerTest, AProjectWithSupportsOutOfRangeIsRefused) {
    // The values are texts because the file stores them as such, which is how "inf" and "nan" can
    // get in. Each refused row spoils one value and keeps the others sound, so it is clear which
    // one caused the refusal.
    const struct {
        const char* name;
        const char* length;
        const char* topRadius;
        const char* depthAdjust;
        const char* bottomRadius;
        bool refused;
    } cases[] = {
        {"sound", "2.5", "0.3", "0.2", "0.8", false},
        {"length inf", "inf", "0.3", "0.2", "0.8", true},
        {"length nan", "nan", "0.3", "0.2", "0.8", true},
        {"top radius nan", "2.5", "nan", "0.2", "0.8", true},
        {"depth -inf", "2.5", "0.3", "-inf", "0.8", true},
        {"bottom radius 1e30", "2.5", "0.3", "0.2", "1e30", true},
        {"length -1e30", "-1e30", "0.3", "0.2", "0.8", true},
    };
    const IndexedMesh box = IndexedBox(4, 4, 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JovCore::ThreemfWriter writer;
        ASSERT_TRUE(writer.AddModelMeshObject("part", box.vertices, box.triangles));
        // A sound support stands before the tested one, so a refusal also shows that the check
        // goes on past the first support.
        ASSERT_TRUE(writer.AddSupportObject("good", {{"Length", "2"},
                                                     {"SupType", "1"},
                                                     {"ModuleID", "0"},
                                                     {"TopRadius", "0.3"},
                                                     {"DepthAdjust", "0.2"},
                                                     {"BottomRadius", "0.8"}}));
        ASSERT_TRUE(writer.AddSupportObject("tested", {{"Length", c.length},
                                                       {"SupType", "1"},
                                                       {"ModuleID", "1"},
                                                       {"TopRadius", c.topRadius},
                                                       {"DepthAdjust", c.depthAdjust},
                                                       {"BottomRadius", c.bottomRadius}}));
        // The part and its two supports are components of one group, and only the group is placed
        // by a build item.
        ASSERT_TRUE(writer.AddComponentsObject("group", {}));
        ASSERT_TRUE(writer.AddComponent("group", "part", ThreemfTransform()));
        ASSERT_TRUE(writer.AddComponent("group", "good", Shift(1, 1, 0)));
        ASSERT_TRUE(writer.AddComponent("group", "tested", Shift(2, 2, 0)));
        ASSERT_TRUE(writer.AddBuildItem("group", Shift(10, 10, 0)));
        const QString path = ToQString(folder.File("supports.vxs"));
        ASSERT_TRUE(writer.WriteFile(path.toStdString(), {}));
        // Taken before the import, so that an equal count afterwards shows that not even the part
        // was added.
        const int before = ModelDataRegistry().size();

        auto output = Read(path, FORMAT_PROJECT);
        const auto result = handler->OnImportComplete(output.get(), FORMAT_PROJECT, path);
        if (c.refused) {
            EXPECT_EQ(result, ImportCompleteHandler::FAILED);
            EXPECT_EQ(handler->GetErrorCode(), LoadResult::kProjectUnreadable);
            EXPECT_TRUE(handler->GetModelIds().isEmpty());
            EXPECT_EQ(ModelDataRegistry().size(), before);
        } else {
            EXPECT_EQ(result, ImportCompleteHandler::DONE);
            // The group counts as one model; its two supports do not appear among the ids.
            EXPECT_EQ(handler->GetModelIds().size(), 1);
        }
        // Takes out the model of the sound case, so that the next one starts from an empty scene.
        scene->ResetScene();
    }
}

}  // namespace
