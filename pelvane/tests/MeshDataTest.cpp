/*
 * Checks how triangle soups become meshes, how model data share a mesh by counting its holders,
 * and how the lists keyed by id add, find and remove entries. The current uploader and the model
 * and support registries are shared by the whole process, so tests that build meshes or fill
 * registries open an UploaderScope first; being declared first, it outlives the local meshes and
 * cleans up last. Model objects are deleted through the event queue, so a test has to call
 * FlushDeletes after a removal before it can see them gone.
 */
#include "Engine/Model/MeshData.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>
#include <omp.h>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshUploader.h"
#include "Engine/Model/ModelData.h"
#include "testing/MeshFixtures.h"

namespace {
// Makes a counting uploader the current one for a test, so meshes can be built without a graphics
// context and their live buffers counted.
struct UploaderScope {
    NullMeshUploader uploader;
    UploaderScope() { MeshUploader::SetCurrent(&uploader); }
    ~UploaderScope() {
        // The registries go first: the meshes they still hold free their buffers through the
        // current uploader, which must therefore still be set.
        ClearRegistries();
        MeshUploader::SetCurrent(nullptr);
    }
};
// Delivers the pending deleteLater() calls at once, since no event loop runs in these tests.
void FlushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace

TEST(MeshBuilder, BuildsCornersAndNormalsInCornerOrder) {
    struct Case {
        const char* name;
        QVector<float> soup;
        int vertices;
        QVector3D normal;
    };
    // The normal follows the winding: edges (1, 0, 0) and (0, 1, 0) give (0, 0, 1), and the
    // reverse order gives (0, 0, -1). Corners on one line give a zero normal, not NaN. The last
    // soup has 18 floats and keeps 6 vertices, so corners that two triangles share are not merged.
    const Case cases[] = {
        {"counter-clockwise", {0, 0, 0, 1, 0, 0, 0, 1, 0}, 3, {0, 0, 1}},
        {"clockwise", {0, 0, 0, 0, 1, 0, 1, 0, 0}, 3, {0, 0, -1}},
        {"degenerate", {0, 0, 0, 1, 1, 1, 2, 2, 2}, 3, {0, 0, 0}},
        {"shared corners", {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 6, {0, 0, 1}},
    };
    UploaderScope scope;
    for (const Case& c : cases) {
        MeshData mesh(QStringLiteral("/models/part.stl"));
        MeshBuilder().Build(c.soup, &mesh);
        EXPECT_EQ(mesh.RefCount(), 1) << c.name;
        ASSERT_EQ(mesh.VertexCount(), c.vertices) << c.name;
        EXPECT_EQ(mesh.Normals()->first(), c.normal) << c.name;
        for (int i = 0; i < c.vertices; ++i) {
            const float* corner = c.soup.constData() + 3 * i;
            EXPECT_EQ(mesh.Vertices()->at(i), QVector3D(corner[0], corner[1], corner[2]));
        }
        EXPECT_NE(mesh.VertexBuffer(), 0u) << c.name;
        EXPECT_NE(mesh.NormalBuffer(), 0u) << c.name;
        EXPECT_EQ(mesh.TriangleCount(), c.vertices / 3) << c.name;
    }
    // Each mesh went out of scope at the end of its round, so its vertex and normal buffers must
    // be released by now.
    EXPECT_EQ(scope.uploader.LiveBuffers(), 0) << "every buffer is freed with its mesh";
}

TEST(MeshBuilder, ALargeSoupGivesTheSameArraysOnAnyNumberOfThreads) {
    UploaderScope scope;
    const jov::testing::Soup sphere = jov::testing::SphereWithTriangles(10, 60000);
    const QVector<float> soup(sphere.corners.begin(), sphere.corners.end());
    // A triangle is 3 corners of 3 floats, so triangle t starts at float 9 * t and at vertex 3 *
    // t.
    const int triangles = soup.size() / 9;
    const int threads = omp_get_max_threads();
    MeshData one(QStringLiteral("one")), many(QStringLiteral("many"));
    omp_set_num_threads(1);
    MeshBuilder().Build(soup, &one);
    omp_set_num_threads(8);
    MeshBuilder().Build(soup, &many);
    // The thread count holds beyond this test, so it is put back before the first ASSERT, which
    // could leave the function early.
    omp_set_num_threads(threads);
    ASSERT_EQ(one.VertexCount(), 3 * triangles);
    EXPECT_EQ(*one.Vertices(), *many.Vertices());
    EXPECT_EQ(*one.Normals(), *many.Normals());
    // Equal arrays could still be equally wrong, so the first, middle and last triangles are
    // worked out again from the soup.
    for (int t : {0, triangles / 2, triangles - 1}) {
        const float* c = soup.constData() + 9 * t;
        const QVector3D a(c[0], c[1], c[2]), b(c[3], c[4], c[5]), d(c[6], c[7], c[8]);
        const QVector3D normal = QVector3D::crossProduct(b - a, d - a).normalized();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(many.Vertices()->at(3 * t + k), (k == 0 ? a : k == 1 ? b : d)) << t;
            EXPECT_EQ(many.Normals()->at(3 * t + k), normal) << t;
        }
    }
}

TEST(MeshBuilder, ASoupNotOfWholeTrianglesLeavesTheMeshEmpty) {
    UploaderScope scope;
    // None of these is a multiple of 9: 10 is one triangle and a float too many, 17 is one float
    // short of two triangles. A refused soup leaves the count of holders at 0, where a built mesh
    // has 1.
    for (int floats : {1, 8, 10, 17}) {
        MeshData mesh(QStringLiteral("bad"));
        MeshBuilder().Build(QVector<float>(floats, 1.0f), &mesh);
        EXPECT_EQ(mesh.RefCount(), 0) << floats;
        EXPECT_EQ(mesh.Vertices(), nullptr) << floats;
        EXPECT_EQ(mesh.VertexBuffer(), 0u) << floats;
        EXPECT_EQ(mesh.TriangleCount(), 0) << floats;
    }
    MeshData empty(QStringLiteral("none"));
    MeshBuilder().Build({}, &empty);
    EXPECT_EQ(empty.TriangleCount(), 0);
}

TEST(MeshData, HasAFreshBracedUuidAndItsName) {
    MeshData a(QStringLiteral("Support")), b(QStringLiteral("Support"));
    EXPECT_EQ(a.Name(), QStringLiteral("Support"));
    // A braced UUID has 32 hex digits, 4 hyphens and 2 braces, 38 characters in all.
    EXPECT_EQ(a.Uuid().size(), 38);
    EXPECT_NE(a.Uuid(), b.Uuid());
}

// A model, its copy and a third holder share one mesh; the buffers live
// until the last holder lets go.
TEST(ModelData, SharedMeshesAreFreedWithTheirLastHolder) {
    UploaderScope scope;
    auto* mesh = new MeshData(QStringLiteral("/models/a.stl"));
    // Build leaves the count at 1, which stands for the first ModelData. The other two each take a
    // reference with AddRef, giving 3. The mesh is on the heap because its last holder deletes it.
    MeshBuilder().Build({0, 0, 0, 1, 0, 0, 0, 1, 0}, mesh);
    auto* model = new ModelObject(new ModelDrawImplementor);
    auto* copy = new ModelObject(*model);
    auto* preview = new ModelObject(*model);
    QPointer<ModelObject> watchCopy(copy);
    ASSERT_TRUE(ObjectIdList::Add(ModelDataRegistry(), model->GetId(), new ModelData(model, mesh)));
    ASSERT_TRUE(
        ObjectIdList::Add(ModelDataRegistry(), copy->GetId(), new ModelData(copy, mesh->AddRef())));
    ASSERT_TRUE(ObjectIdList::Add(ModelDataRegistry(), preview->GetId(),
                                  new ModelData(preview, mesh->AddRef())));
    EXPECT_EQ(mesh->RefCount(), 3);
    EXPECT_TRUE(RemoveFromRegistries(copy->GetId()));
    // The data let go of the mesh at once, but the model object is only deleted when its posted
    // deletion is delivered.
    FlushDeletes();
    EXPECT_TRUE(watchCopy.isNull()) << "the object goes later with its data";
    EXPECT_EQ(mesh->RefCount(), 2);
    // The two buffers are the vertices and the normals, kept alive by the two holders left.
    EXPECT_EQ(scope.uploader.LiveBuffers(), 2);
    ClearRegistries();
    FlushDeletes();
    EXPECT_TRUE(ModelDataRegistry().isEmpty());
    EXPECT_EQ(scope.uploader.LiveBuffers(), 0);
}

TEST(ModelData, RegistriesRefuseAPresentIdAndKeepTheFirst) {
    UploaderScope scope;
    auto* model = new ModelObject(new ModelDrawImplementor);
    auto* first = new ModelData(model, nullptr);
    ASSERT_TRUE(ObjectIdList::Add(ModelDataRegistry(), model->GetId(), first));
    // This one is on the stack, which works only because a refused Add neither keeps nor deletes
    // what it was given.
    ModelData second(nullptr, nullptr);
    EXPECT_FALSE(ObjectIdList::Add(ModelDataRegistry(), model->GetId(), &second));
    EXPECT_EQ(ModelDataRegistry().size(), 1);
    EXPECT_EQ(ObjectIdList::Find(ModelDataRegistry(), model->GetId()), first);
    // Ids differing in letter case or by a character are distinct entries.
    const QString other = model->GetId().toUpper();
    EXPECT_EQ(ObjectIdList::Find(ModelDataRegistry(), other), nullptr);
    EXPECT_FALSE(RemoveFromRegistries(QStringLiteral("{unknown}")));
    EXPECT_EQ(ModelDataRegistry().size(), 1);
    FlushDeletes();
}

// The indexed list keeps adding order through removals anywhere, refuses a
// present id, and an id added again after its removal goes to the end.
TEST(IndexedIdList, KeepsOrderThroughRemovalsAndRefusesAPresentId) {
    int objects[5] = {};
    // The list only points to its objects and does not delete them, so plain ints on the stack
    // will do.
    IndexedIdList<int> list;
    const QStringList ids = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(list.Add(ids[i], &objects[i]));
    int other = 0;
    EXPECT_FALSE(list.Add("c", &other));
    EXPECT_EQ(list.Find("c"), &objects[2]);
    EXPECT_EQ(list.Find("C"), nullptr);
    // Takes from the middle, the front and the end in turn, so lookups must still be right after
    // entries have moved: a to e become b, d.
    EXPECT_EQ(list.Take("c"), &objects[2]);
    EXPECT_EQ(list.Take("c"), nullptr);
    EXPECT_EQ(list.Take("a"), &objects[0]);
    EXPECT_EQ(list.Take("e"), &objects[4]);
    EXPECT_EQ(list.Ids(), QStringList({"b", "d"}));
    ASSERT_TRUE(list.Add("a", &other));
    EXPECT_EQ(list.Ids(), QStringList({"b", "d", "a"}));
    EXPECT_EQ(list.Objects(), QList<int*>({&objects[1], &objects[3], &other}));
    EXPECT_TRUE(list.Contains("a"));
    EXPECT_FALSE(list.Contains("c"));
    EXPECT_EQ(list.Size(), 3);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Find("b"), nullptr);
    // Clear has to forget the ids as well as the objects, or this Add would be refused as a
    // duplicate.
    EXPECT_TRUE(list.Add("b", &objects[1]));
}

TEST(ModelData, ResetDeletesEveryModelAndSupportData) {
    UploaderScope scope;
    QList<QPointer<ModelObject>> models;
    for (int i = 0; i < 3; ++i) {
        auto* model = new ModelObject(new ModelDrawImplementor);
        models.append(model);
        // The same id goes into both registries, which are separate lists, so neither refuses it.
        ObjectIdList::Add(ModelDataRegistry(), model->GetId(), new ModelData(model, nullptr));
        ObjectIdList::Add(SupportDataRegistry(), model->GetId(), new SupportData(model->GetId()));
    }
    ClearRegistries();
    FlushDeletes();
    EXPECT_TRUE(ModelDataRegistry().isEmpty());
    EXPECT_TRUE(SupportDataRegistry().isEmpty());
    for (const auto& model : models) EXPECT_TRUE(model.isNull());
}
