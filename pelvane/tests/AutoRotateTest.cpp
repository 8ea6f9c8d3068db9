/*
 * Checks the automatic orientation of a model, which a library loaded at run time proposes. The
 * fixture provides a scene, an empty undo history and the path of a test library; a tilted model
 * goes through AutoRotate::Rotate, and the tests then look at its matrix, the undo stack and the
 * override cursor. The failure test points the wrapper at unusable libraries and expects the model
 * and history to stay as they were. The wrapper, the undo manager and the current uploader outlive
 * a single test, so both ends of the fixture put them in a known state.
 */
#include "JovFile/AutoRotate.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "BindingTestSupport.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshUploader.h"
#include "JovFile/AutoRotateWrapper.h"
#include "Setting/PrinterSetting.h"
#include "testing/MeshFixtures.h"

namespace {

struct AutoRotateTest : testing::Test {
    // Declared before the scene and so destroyed after it; the uploader is registered by plain
    // pointer and must stay valid while the scene is in use.
    NullMeshUploader uploader;
    std::unique_ptr<SceneManager> scene;

    void SetUp() override {
        // Set before the scene exists, so that meshes added to it find this uploader.
        MeshUploader::SetCurrent(&uploader);
        scene = std::make_unique<SceneManager>();
        scene->EnsureSceneInitialized();
        UndoManager::Instance()->Clear(false);
        AutoRotateWrapper::Instance().SetLibraryPath(TestLibraryPath("orientkit"));
    }
    void TearDown() override {
        // A test may have left the path of an unusable library behind.
        AutoRotateWrapper::Instance().SetLibraryPath(TestLibraryPath("orientkit"));
        // The history is emptied while the scene's models still exist, before the scene is reset
        // and destroyed.
        UndoManager::Instance()->Clear(false);
        scene->ResetScene();
        scene.reset();
        // No event loop runs between tests, so objects handed to deleteLater() are destroyed here,
        // while the uploader is still registered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MeshUploader::SetCurrent(nullptr);
    }

    // An L-shaped block standing on its short leg, tilted about x and y.
    ModelObject* AddTiltedModel() {
        jov::testing::Soup soup = jov::testing::LShape(20, 4);
        soup.Transform(0.6f, 0.4f, 0.0f, 0, 0, 0);
        QVector<float> triangles(soup.corners.begin(), soup.corners.end());
        QString id;
        scene->AddMesh(triangles, "l.stl", id, false, 1);
        // AddMesh fills in the id that the lookup uses. The tests assert that the result is not
        // null before they use it.
        return FindModelObjectById(id);
    }

    static int MainStackCount() { return UndoManager::Instance()->MainStack()->count(); }
};

TEST_F(AutoRotateTest, PlateSizesFollowThePrinterType) {
    using P = std::array<double, 3>;
    // The parentheses round the braces keep the macro from taking their commas as argument
    // separators.
    EXPECT_EQ(AutoRotate::PlateSizeOf(0), (P{128, 128, 200}));
    EXPECT_EQ(AutoRotate::PlateSizeOf(1), (P{128, 128, 200}));
    EXPECT_EQ(AutoRotate::PlateSizeOf(2), (P{150, 150, 200}));
    EXPECT_EQ(AutoRotate::PlateSizeOf(5), (P{114, 64, 100}));
    for (const int type : {3, 4, 6, 11, 12})
        EXPECT_EQ(AutoRotate::PlateSizeOf(type), (P{64, 40, 120}));
}

TEST_F(AutoRotateTest, OrientsAModelSetsItDownAndRecordsOneUndoStep) {
    ModelObject* model = AddTiltedModel();
    ASSERT_NE(model, nullptr);
    // Taken before the rotation: Rotate is handed the state that an undo has to return to.
    const ModelMatrixState before = ModelMatrixState::Of(*model);
    const QMatrix4x4 matrixBefore = model->GetMatrix();
    AutoRotate rotate;
    ASSERT_EQ(rotate.Rotate(model, before), AutoRotate::ROTATED);
    // Rotate must leave no override cursor behind, whether it succeeds, changes nothing or fails.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_NE(model->GetMatrix(), matrixBefore);
    EXPECT_NEAR(model->GetBoundingBox().GetMin().z(), 0.0f, 1e-3f);
    // Turning the model and setting it down on z = 0 count as one step, so a single undo takes
    // back both.
    ASSERT_EQ(MainStackCount(), 1);
    EXPECT_EQ(UndoManager::Instance()->MainStack()->text(0), QStringLiteral("Rotate"));
    UndoManager::Instance()->Undo(false);
    EXPECT_TRUE(qFuzzyCompare(model->GetMatrix(), matrixBefore));

    // The library proposes the orientation the model already has: no step.
    UndoManager::Instance()->Redo(false);
    const QMatrix4x4 oriented = model->GetMatrix();
    AutoRotate again;
    const AutoRotate::Result second = again.Rotate(model, ModelMatrixState::Of(*model));
    // The library may also propose another orientation on the second run, so the checks apply just
    // when it reports no change.
    if (second == AutoRotate::UNCHANGED) {
        EXPECT_EQ(model->GetMatrix(), oriented);
        EXPECT_EQ(MainStackCount(), 1);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AutoRotateTest, AMissingLibraryOrExportFailsAndChangesNothing) {
    ModelObject* model = AddTiltedModel();
    ASSERT_NE(model, nullptr);
    const QMatrix4x4 matrixBefore = model->GetMatrix();
    for (const QString& path : {NoExportsLibraryPath(), TestLibraryPath("no_such_orientkit")}) {
        AutoRotateWrapper::Instance().SetLibraryPath(path);
        for (int attempt = 0; attempt < 2; ++attempt) {  // the second finds the kept library object
            AutoRotate rotate;
            EXPECT_EQ(rotate.Rotate(model, ModelMatrixState::Of(*model)), AutoRotate::FAILED)
                << path.toStdString();
            EXPECT_EQ(model->GetMatrix(), matrixBefore);
            EXPECT_EQ(MainStackCount(), 0);
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        }
    }
    AutoRotateWrapper::Instance().SetLibraryPath(TestLibraryPath("no_such_orientkit"));
    // After the path is set, the first load throws a C string and the next one returns without
    // throwing, so a caller cannot take the lack of an exception for success.
    EXPECT_THROW(AutoRotateWrapper::LoadLibrary(), const char*);
    EXPECT_NO_THROW(AutoRotateWrapper::LoadLibrary());
    // With no library loaded, the wrapper's functions answer with -1, a null pointer and false.
    EXPECT_EQ(AutoRotateWrapper::Instance().GATimes(), -1);
    EXPECT_EQ(AutoRotateWrapper::Instance().Orientation(0), nullptr);
    EXPECT_FALSE(AutoRotateWrapper::Instance().OutSideTest(1));
}

}  // namespace
