// The print-job preview in a real scene: preview objects per model and
// visible support, visibility saved and restored, and the editing that the
// preview holds back.
#include <QSignalSpy>

#include "Controller/Scene/ModelQueries.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Jovvxn/PrintPrivewer.h"
#include "SceneEditFixture.h"

namespace {

struct PrintPreview : sceneedit::SceneEditFixture {
    PrintPrivewer* previewer() const { return scene->GetPrintPrivewer(); }

    /// A support of model with a mesh of its own, so that it has a preview.
    SupportObject* AddMeshedSupport(ModelObject* model) {
        SupportObject* support = AddSupport(model);
        auto* mesh = new MeshData(QStringLiteral("Support"));
        MeshBuilder().Build(sceneedit::CubeSoup(1, 1, 1), mesh);
        ObjectIdList::Find(SupportDataRegistry(), model->GetId())
            ->AttachMesh(support->GetId(), mesh);
        scene->AddSupportObjects(ObjectIdList::Find(SupportDataRegistry(), model->GetId()));
        return support;
    }
    int Count(OBJECTTYPE type) const {
        int n = 0;
        for (ObjectBase* object : scene->Objects().Objects()) n += object->GetType() == type;
        return n;
    }
};

TEST_F(PrintPreview, EnteringTwiceAndLeavingOnceRestoresTheFirstVisibility) {
    ModelObject* a = AddCube(10);
    ModelObject* b = AddCube(8, {20, 0, 0});
    ModelObject* hidden = AddCube(5, {40, 0, 0});
    hidden->SetVisible(false);
    Select({a});
    scene->CreatePrintPreview();
    ASSERT_EQ(2, previewer()->PreviewObjects().size());  // the visible models only
    EXPECT_EQ(2, Count(OBJECTTYPE::PREVIEW));
    EXPECT_FALSE(scene->IsPreviewing());
    for (ModelObject* preview : previewer()->PreviewObjects()) EXPECT_FALSE(preview->IsVisible());

    scene->EnterPrintPreview();
    ASSERT_TRUE(scene->IsPreviewing());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    EXPECT_FALSE(a->IsSelected());
    for (ModelObject* preview : previewer()->PreviewObjects()) {
        EXPECT_TRUE(preview->IsVisible());
        EXPECT_TRUE(preview->IsSelected());
    }
    // The second entry sees the previews as the visible objects: it must
    // change nothing.
    scene->EnterPrintPreview();
    scene->ExitPrintPreview();
    EXPECT_FALSE(scene->IsPreviewing());
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_FALSE(a->IsSelected());  // selection is not restored
    for (ModelObject* preview : previewer()->PreviewObjects()) {
        EXPECT_FALSE(preview->IsVisible());
        EXPECT_FALSE(preview->IsSelected());
    }
}

TEST_F(PrintPreview, AHiddenSupportGetsNoPreviewAndStaysHidden) {
    ModelObject* a = AddCube(10);
    SupportObject* shown = AddMeshedSupport(a);
    SupportObject* put = AddMeshedSupport(a);
    put->SetVisible(false);
    scene->CreatePrintPreview();
    EXPECT_EQ(2, previewer()->PreviewObjects().size());  // the model and one support
    scene->EnterPrintPreview();
    EXPECT_FALSE(shown->IsVisible());
    scene->ExitPrintPreview();
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_FALSE(put->IsVisible());
}

TEST_F(PrintPreview, AModelDeletedDuringThePreviewIsSkipped) {
    ModelObject* a = AddCube(10);
    ModelObject* b = AddCube(8, {20, 0, 0});
    scene->CreatePrintPreview();
    scene->EnterPrintPreview();
    const QString gone = a->GetId();
    scene->OnObjectDelete(gone);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scene->ExitPrintPreview();
    EXPECT_EQ(nullptr, FindModelObjectById(gone));
    EXPECT_TRUE(b->IsVisible());
    // Leaving again without a preview re-applies the same map.
    b->SetVisible(false);
    scene->ExitPrintPreview();
    EXPECT_TRUE(b->IsVisible());
}

TEST_F(PrintPreview, UndoAndRedoWaitAndDeleteEndsThePreview) {
    ModelObject* a = AddCube(10);
    scene->Delete();  // one recorded step: the cube is hidden
    scene->Undo();
    ASSERT_TRUE(a->IsVisible());
    const int index = undo->MainStackIndex();
    scene->CreatePrintPreview();
    scene->EnterPrintPreview();
    scene->Redo();
    scene->Undo();
    EXPECT_EQ(index, undo->MainStackIndex());
    EXPECT_FALSE(a->IsVisible());  // still previewing
    ASSERT_TRUE(scene->IsPreviewing());

    scene->Delete();
    EXPECT_FALSE(scene->IsPreviewing());
    EXPECT_EQ(index, undo->MainStackIndex());  // nothing recorded
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(previewer()->PreviewObjects().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(0, Count(OBJECTTYPE::PREVIEW));
    // After the preview the steps work again.
    scene->Redo();
    EXPECT_FALSE(a->IsVisible());
}

TEST_F(PrintPreview, PreviewsAreListedBeforeThePlateAndGoWithTheScene) {
    AddCube(10);
    scene->CreatePrintPreview();
    const QList<ObjectBase*> list = scene->Objects().Objects();
    ASSERT_GT(list.size(), SceneManager::kModelInsertIndex);
    EXPECT_EQ(OBJECTTYPE::PREVIEW, list.at(SceneManager::kModelInsertIndex)->GetType());
    EXPECT_EQ(OBJECTTYPE::GUMBALL, list.last()->GetType());
    const QString id = previewer()->PreviewObjects().first()->GetId();
    // A preview reports its selection like a model.
    QSignalSpy selection(scene.get(), &SceneManager::signalModelSelectChanged);
    scene->EnterPrintPreview();
    EXPECT_GE(selection.count(), 1);
    scene->ResetScene();
    EXPECT_FALSE(scene->IsPreviewing());
    EXPECT_TRUE(previewer()->PreviewObjects().isEmpty());
    EXPECT_EQ(nullptr, ObjectIdList::Find(ModelDataRegistry(), id));
}

TEST_F(PrintPreview, MakingPreviewsDuringThePreviewLeavesItsOwnOut) {
    ModelObject* a = AddCube(10);
    scene->CreatePrintPreview();
    scene->EnterPrintPreview();
    // The visible objects are this previewer's previews now; they go first.
    scene->CreatePrintPreview();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(previewer()->PreviewObjects().isEmpty());
    scene->ExitPrintPreview();
    EXPECT_TRUE(a->IsVisible());
}

// Clearing the previews (a reset, a delete during the preview) hands the
// event loop nothing: an event posted before is still waiting after it.
TEST_F(PrintPreview, ClearingThePreviewsHandlesNoEvents) {
    ModelObject* a = AddCube(10);
    AddMeshedSupport(a);
    AddCube(8, {20, 0, 0});
    scene->CreatePrintPreview();
    ASSERT_EQ(3, previewer()->PreviewObjects().size());
    bool handled = false;
    QMetaObject::invokeMethod(
        scene.get(), [&handled] { handled = true; }, Qt::QueuedConnection);
    previewer()->ClearPreviewObjects();
    EXPECT_FALSE(handled);
    EXPECT_TRUE(previewer()->PreviewObjects().isEmpty());
    EXPECT_EQ(0, Count(OBJECTTYPE::PREVIEW));
    QCoreApplication::processEvents();
    EXPECT_TRUE(handled);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a->IsVisible());
}

// With nothing visible, entering the preview reports an empty platform.
TEST_F(PrintPreview, EnteringWithNothingVisibleReportsAnEmptyPlatform) {
    ModelObject* a = AddCube(10);
    a->SetVisible(false);
    QSignalSpy empty(scene.get(), &SceneManager::signalPlatformEmpty);
    scene->EnterPrintPreview();
    EXPECT_EQ(1, empty.count());
}

}  // namespace
