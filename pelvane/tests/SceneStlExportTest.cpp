// The STL export of a whole scene: the saver makes the facets of the scene's
// meshes as it writes them, so that no array of the whole scene is made.
#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/MeshUploader.h"
#include "Engine/Model/ModelData.h"
#include "IO/ExportModel.h"
#include "JovFile/StlSaver.h"
#include "ModelFileTestSupport.h"
#include "SceneEditFixture.h"
#include "testing/TimeScale.h"

using jov::testing::TempFolder;

namespace {

struct SceneExport : sceneedit::SceneEditFixture {
    TempFolder folder{"scene-stl"};

    ModelObject* Add(const QVector<float>& soup) {
        QString id;
        scene->AddMesh(soup, "part.stl", id, false, 1);
        return FindModelObjectById(id);
    }
};

// n triangles in a strip along x.
QVector<float> Strip(int n) {
    QVector<float> soup(9 * n);
    float* t = soup.data();
    for (int k = 0; k < n; ++k, t += 9) {
        const float x = float(k % 1000) * 0.01f;
        const float y = float(k / 1000) * 0.01f;
        const float corners[9] = {x, y, 0, x + 0.01f, y, 0, x, y + 0.01f, 0.005f};
        std::copy(corners, corners + 9, t);
    }
    return soup;
}

TEST_F(SceneExport, WritesWhatTheSceneArrayOfFacetsWouldHold) {
    ModelObject* a = Add(ToVector(jov::testing::Torus(10, 3, 16, 8)));
    ModelObject* b = Add(ToVector(jov::testing::Box(0, 0, 0, 5, 6, 7)));
    ASSERT_TRUE(a && b);
    b->GetBehavior()->SetRotateScaleMatrix([] {
        QMatrix4x4 m;
        m.rotate(30, 0, 0, 1);
        return m;
    }());
    b->Translate(QVector3D(3, -2, 1));
    // A support of a under its own matrix.
    SupportObject* support = ObjectFactory::NewSupportObject(a->GetId());
    support->SetSupportType(CONE);
    SupportData* data = ObjectIdList::Find(SupportDataRegistry(), a->GetId());
    ASSERT_NE(data, nullptr);
    data->AddSupportObject(support, CONE, support->GetId());
    auto* supportMesh = new MeshData("Support");
    MeshBuilder().Build(ToVector(jov::testing::Tetrahedron(2)), supportMesh);
    data->AttachMesh(support->GetId(), supportMesh);
    support->Translate(QVector3D(1, 1, 0));
    // A hidden model is left out.
    Add(ToVector(jov::testing::Tetrahedron(4)))->SetVisible(false);

    // The facet array of the whole scene, as the export made it before.
    QVector<float> sceneArray;
    for (ObjectBase* object : scene->Objects().ModelsAndFloors()) {
        if (!object->IsVisible()) continue;
        sceneArray += GetModelFacetArray(object->GetId());
        sceneArray += GetSupportFacetArray(object->GetId());
    }
    ASSERT_GT(GetSupportFacetArray(a->GetId()).size(), 0);

    const ExportMeshes meshes = scene->GetSceneVertices();
    // The meshes share the scene's arrays: nothing is copied.
    const MeshData* aMesh = ObjectIdList::Find(ModelDataRegistry(), a->GetId())->GetMesh();
    bool shared = false;
    for (const ExportMesh& mesh : meshes)
        shared = shared || mesh.vertices.constData() == aMesh->Vertices()->constData();
    EXPECT_TRUE(shared);

    const QString fromMeshes = ToQString(folder.File("meshes.stl"));
    const QString fromArray = ToQString(folder.File("array.stl"));
    StlSaver meshSaver(meshes);
    QSignalSpy percents(&meshSaver, &FileSaveBase::signalSavePercentage);
    meshSaver.SaveFile(fromMeshes);
    StlSaver(sceneArray).SaveFile(fromArray);
    ASSERT_EQ(ReadAll(fromMeshes).size(), 84 + 50 * sceneArray.size() / 18);
    EXPECT_EQ(ReadAll(fromMeshes), ReadAll(fromArray));
    EXPECT_EQ(percents.last().first().toInt(), 100);
}

TEST_F(SceneExport, MeshesWithoutNormalsOrWholeTrianglesArePassedOver) {
    ExportMesh whole{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, QMatrix4x4()};
    ExportMesh partial{{{5, 5, 5}, {6, 5, 5}}, {{0, 0, 1}, {0, 0, 1}}, QMatrix4x4()};
    QMatrix4x4 moved;
    moved.translate(10, 0, 0);
    ExportMesh shifted{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}, moved};
    const QString path = ToQString(folder.File("parts.stl"));
    StlSaver saver(ExportMeshes{whole, partial, shifted});
    saver.SaveFile(path);
    // Normal of corner 1 (zero without normals), then the placed corners.
    const QVector<float> expected{0, 0, 0, 0,  0, 0, 0, 0, 0, 1,  0, 0, 0, 0, 0, 0,  1, 0,
                                  0, 0, 1, 10, 0, 0, 0, 0, 1, 11, 0, 0, 0, 0, 1, 10, 1, 0};
    StlSaver arraySaver(expected);
    const QString arrayPath = ToQString(folder.File("array.stl"));
    arraySaver.SaveFile(arrayPath);
    EXPECT_EQ(ReadAll(path), ReadAll(arrayPath));
    EXPECT_EQ(ReadAll(path).size(), 84 + 2 * 50);
}

// 32 M triangles: as one array of 18 floats a triangle the scene would need
// more than a Qt 5 vector holds, and the export used to abort the program.
TEST_F(SceneExport, ASceneLargerThanOneArrayIsExportedWithoutOne) {
    constexpr int kTriangles = 4000000;
    ModelObject* first = Add(Strip(kTriangles));
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 7; ++i) ASSERT_NE(scene->DuplicateModel(first->GetId(), false), nullptr);

    const ExportMeshes meshes = scene->GetSceneVertices();
    ASSERT_EQ(meshes.size(), 8);
    qint64 triangles = 0;
    for (const ExportMesh& mesh : meshes) triangles += mesh.vertices.size() / 3;
    EXPECT_EQ(triangles, 8 * qint64(kTriangles));

    // The export starts and writes; it is cancelled after its first percent
    // so that the test leaves no 1.6 GB file.
    const QString path = ToQString(folder.File("large.stl"));
    ExportModel exporter(meshes);
    QSignalSpy percents(&exporter, &ExportBase::signalSavePercentage);
    QSignalSpy complete(&exporter, &ExportBase::signalExportComplete);
    exporter.Export(path, true);
    ASSERT_TRUE(percents.wait(jov::testing::ScaledMs(60000)));
    exporter.Cancel();
    exporter.GetTask()->wait();
    QCoreApplication::processEvents();
    EXPECT_GE(percents.first().first().toInt(), 1);
    EXPECT_EQ(complete.count(), 0);
    EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
