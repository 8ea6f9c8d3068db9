// The scene's links that the 3D view drives without a GL context: the layer
// clip of models and their supports, the height limit with its rectangle,
// and the camera, plate shapes, gumball and arrow that a reset releases and
// the next initialisation makes for the build volume then set.
#include "SceneEditFixture.h"

#include <cmath>

#include "Controller/Model/DrawImplementor.h"
#include "Controller/Scene/PlateShapes.h"
#include "Controller/Scene/SceneSetting.h"
#include "Engine/Camera/CameraHolder.h"
#include "Engine/Camera/LookatFitCam.h"

using sceneedit::SceneEditFixture;

namespace {
using SceneDrawLinks = SceneEditFixture;

int ClipModeOf(const ModelObject* object) {
    return object->GetModelImplementor()->ClipMode();
}
}  // namespace

TEST_F(SceneDrawLinks, TheLayerClipCutsVisibleModelsAndTheirSupportsButNotSymbols) {
    ModelObject* a = AddCube(10, {5, 5, 0});
    ModelObject* hidden = AddCube(10, {30, 5, 0});
    hidden->SetVisible(false);
    SupportObject* support = AddSupport(a);
    SymbolObject* symbol = AddSymbol(a);

    scene->SetClipHeight(4.5);
    EXPECT_EQ(ClipModeOf(a), 2);
    EXPECT_DOUBLE_EQ(a->GetModelImplementor()->ClipHeight(), 4.5);
    EXPECT_TRUE(a->GetModelImplementor()->CutFace());
    EXPECT_EQ(ClipModeOf(support), 2) << "supports are cut like their model";
    EXPECT_EQ(ClipModeOf(symbol), 0) << "symbols are not clipped";
    EXPECT_EQ(ClipModeOf(hidden), 0) << "only visible objects";

    scene->SetClipHeight(0);
    EXPECT_EQ(ClipModeOf(a), 0);
    EXPECT_EQ(ClipModeOf(support), 0);
}

TEST_F(SceneDrawLinks, TheHeightLimitMovesItsRectangleAndMarksTallModels) {
    ModelObject* tall = AddCube(10, {5, 5, 0});
    tall->SetScale({1, 1, 8});  // 80 high on a 120 high platform
    tall->LandToBase();
    scene->CheckBoundary();
    ASSERT_FALSE(tall->IsOutOfBoundary());
    scene->SetHeightLimit(50);
    EXPECT_TRUE(tall->IsOutOfBoundary());
    EXPECT_EQ(scene->GetPlateShapes()->GetLimitRectangle()->GetImplementor()->Position(),
              QVector3D(0, 0, 50));
    // A reset keeps the limit: the new rectangle stands at it too.
    scene->ResetScene();
    scene->EnsureSceneInitialized();
    EXPECT_EQ(scene->GetPlateShapes()->GetLimitRectangle()->GetImplementor()->Position(),
              QVector3D(0, 0, 50));
    scene->SetHeightLimit(120);
}

TEST_F(SceneDrawLinks, UntilTheProgramSetsALimitItFollowsTheBuildVolume) {
    scene->ResetScene();
    SceneSetting::Instance()->SetPlatformSize(64, 40, 60);
    scene->EnsureSceneInitialized();
    EXPECT_FLOAT_EQ(scene->HeightLimit(), 60.0f);
    EXPECT_EQ(scene->GetPlateShapes()->GetLimitRectangle()->GetImplementor()->Position(),
              QVector3D(0, 0, 60));
    ModelObject* tall = AddCube(10, {5, 5, 0});
    tall->SetScale({1, 1, 9});
    tall->LandToBase();
    scene->CheckBoundary();
    EXPECT_TRUE(tall->IsOutOfBoundary()) << "90 high on a 60 high printer";

    // A limit the program gives stays through the next volume.
    scene->SetHeightLimit(50);
    scene->ResetScene();
    SceneSetting::Instance()->SetPlatformSize(64, 40, 120);
    scene->EnsureSceneInitialized();
    EXPECT_FLOAT_EQ(scene->HeightLimit(), 50.0f);
}

TEST_F(SceneDrawLinks, AResetReleasesTheSceneShapesAndTheCameraFollowsTheNewVolume) {
    AddCube(10, {5, 5, 0});
    ASSERT_NE(scene->GetCameraHolder(), nullptr);
    scene->ResetScene();
    EXPECT_EQ(scene->GetCameraHolder(), nullptr);
    EXPECT_EQ(scene->Gumball(), nullptr);
    EXPECT_EQ(scene->Arrow(), nullptr);
    EXPECT_EQ(scene->GetPlateShapes()->GetPlateBox(), nullptr);
    // Camera links without a camera do nothing.
    scene->Zoom(0.5);
    scene->SetCameraView(5);
    scene->FocusSelection();

    SceneSetting::Instance()->SetPlatformSize(128, 128, 200);
    scene->EnsureSceneInitialized();
    const LookatFitCam* camera = scene->GetCameraHolder()->GetCamera();
    EXPECT_FLOAT_EQ(float(camera->GetMaximumDistance()),
                    1.6f * std::sqrt(128.0f * 128 + 128 * 128 + 200 * 200));
    // Fitted to the platform: it looks at the middle of the volume with the
    // marker frame around the plate (2 mm out, 5 mm at the notch, 2 mm below).
    EXPECT_EQ(camera->GetTarget(), QVector3D(64, 65.5, 99));
    EXPECT_EQ(scene->Gumball()->GetPosition(), QVector3D(64, 64, 0));
    EXPECT_EQ(scene->GetPlateShapes()->GetPlatformSize(), QVector3D(128, 128, 200));
    scene->ResetScene();
    SceneSetting::Instance()->SetPlatformSize(64, 40, 120);
    scene->EnsureSceneInitialized();
}
