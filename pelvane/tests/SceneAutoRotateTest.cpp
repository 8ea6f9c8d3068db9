// The scene's hand-off to automatic orientation: one "Rotate" record per
// turned model, ending where a placement after the turn left it, and no
// saved state left behind; a missing orientation export changes nothing,
// not even the supports' hidden marks; the wait cursor always goes.
#include <QGuiApplication>

#include "BindingTestSupport.h"
#include "Controller/Scene/SceneSetting.h"
#include "JovFile/AutoRotateWrapper.h"
#include "SceneEditFixture.h"
#include "testing/MeshFixtures.h"

using sceneedit::SceneEditFixture;

namespace {
struct SceneAutoRotate : SceneEditFixture {
    void SetUp() override {
        SceneEditFixture::SetUp();
        AutoRotateWrapper::Instance().SetLibraryPath(TestLibraryPath("orientkit"));
    }
    void TearDown() override {
        AutoRotateWrapper::Instance().SetLibraryPath(TestLibraryPath("orientkit"));
        SceneEditFixture::TearDown();
    }
    // An L-shaped block tilted about x and y, on the plate, selected alone.
    ModelObject* AddTiltedModel() {
        jov::testing::Soup soup = jov::testing::LShape(20, 4);
        soup.Transform(0.6f, 0.4f, 0.0f, 0, 0, 0);
        QString id;
        scene->AddMesh(QVector<float>(soup.corners.begin(), soup.corners.end()), "l.stl", id, false,
                       1);
        auto* model = static_cast<ModelObject*>(scene->Objects().FindById(id));
        Select({model});
        return model;
    }
};
}  // namespace

TEST_F(SceneAutoRotate, ATurnedModelIsOneRotateRecordAndLeavesNoSavedState) {
    ModelObject* model = AddTiltedModel();
    SupportObject* support = AddSupport(model);
    const QMatrix4x4 start = model->GetMatrix();
    scene->AutoRotate();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(scene->SavedStates().isEmpty());
    ASSERT_EQ(undo->MainStack()->count(), 1);
    EXPECT_EQ(undo->MainStack()->text(0), "Rotate");
    EXPECT_FALSE(support->IsVisible()) << "a turned model's supports no longer fit";
    EXPECT_NEAR(Min(model).z(), 0.0f, 1e-3f);
    EXPECT_FALSE(model->IsOutOfBoundary());
    // A later release without a press records nothing.
    scene->Move(0, 0, 0, RELEASE);
    EXPECT_EQ(undo->MainStack()->count(), 1);
    undo->Undo(false);
    EXPECT_TRUE(qFuzzyCompare(model->GetMatrix(), start));
    EXPECT_TRUE(support->IsVisible());
}

TEST_F(SceneAutoRotate, AMissingOrientationExportChangesNothing) {
    ModelObject* model = AddTiltedModel();
    SupportObject* support = AddSupport(model);
    const QMatrix4x4 start = model->GetMatrix();
    AutoRotateWrapper::Instance().SetLibraryPath(NoExportsLibraryPath());
    scene->AutoRotate();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(model->GetMatrix(), start);
    EXPECT_EQ(undo->MainStack()->count(), 0);
    EXPECT_TRUE(scene->SavedStates().isEmpty());
    EXPECT_TRUE(support->IsVisible());
    EXPECT_FALSE(support->IsHidden()) << "a project saved now must not mark it hidden";
}

TEST_F(SceneAutoRotate, RedoPutsAModelThatWasPlacedAgainWhereThePlacementLeftIt) {
    // A tilted L at the +x edge: turned, it no longer fits there and is
    // placed again; that placement belongs to the one "Rotate" record.
    const SceneSetting* setting = SceneSetting::Instance();
    jov::testing::Soup soup = jov::testing::LShape(20, 4);
    soup.Transform(0.6f, 0.4f, 0.0f, 0, 0, 0);
    QString id;
    scene->AddMesh(QVector<float>(soup.corners.begin(), soup.corners.end()), "l.stl", id, false, 0);
    auto* model = static_cast<ModelObject*>(scene->Objects().FindById(id));
    const BoundingBox box = model->GetBoundingBox();
    model->Translate(QVector3D(float(setting->PlatformWidth()) - 1.0f - box.GetMax().x(),
                               1.0f - box.GetMin().y(), -box.GetMin().z()));
    Select({model});
    scene->CheckBoundary();
    ASSERT_FALSE(model->IsOutOfBoundary());
    const QMatrix4x4 start = model->GetMatrix();

    scene->AutoRotate();
    ASSERT_EQ(undo->MainStack()->count(), 1);
    ASSERT_FALSE(model->IsOutOfBoundary());
    const QMatrix4x4 placed = model->GetMatrix();
    undo->Undo(false);
    EXPECT_TRUE(qFuzzyCompare(model->GetMatrix(), start));
    undo->Redo(false);
    scene->CheckBoundary();
    EXPECT_TRUE(qFuzzyCompare(model->GetMatrix(), placed));
    EXPECT_FALSE(model->IsOutOfBoundary());
}
