/*
 * Checks the undo commands on a real scene: a matrix change goes back and forth between two
 * states, and a hidden model stays in the scene as long as its record can bring it back. The
 * fixture gives each test a new scene, but the UndoManager is shared, so the tests empty its main
 * stack themselves.
 */
#include "Controller/UndoRedo/SceneCommands.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "Controller/Model/ModelObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/MeshUploader.h"

namespace {
struct Commands : testing::Test {
    NullMeshUploader uploader;
    std::unique_ptr<SceneManager> scene;
    UndoManager* undo = UndoManager::Instance();
    void SetUp() override {
        MeshUploader::SetCurrent(&uploader);
        scene = std::make_unique<SceneManager>();
        scene->EnsureSceneInitialized();
    }
    void TearDown() override {
        scene->ResetScene();
        scene.reset();
        // Objects released with deleteLater wait for an event loop, which these tests do not run.
        // Their delete events are delivered here, while the uploader is still current.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MeshUploader::SetCurrent(nullptr);
    }
    ModelObject* Add() {
        QString id;
        scene->AddMesh({0, 0, 0, 10, 0, 0, 10, 10, 10}, "part.stl", id, false, 0);
        return static_cast<ModelObject*>(scene->Objects().FindById(id));
    }
};
}  // namespace

TEST_F(Commands, AMatrixChangeUndoesAndRedoesTheWorldMatrix) {
    ModelObject* m = Add();
    const QMatrix4x4 start = m->GetMatrix();
    QMap<QString, ModelMatrixState> before{{m->GetId(), ModelMatrixState::Of(*m)}};
    m->Translate({5, 0, 0});
    m->RotateByAngles({0, 0, 30});
    m->SetScale({2, 2, 2});
    const QMatrix4x4 end = m->GetMatrix();
    // Made after the edits: the old state comes from before, and the model already stands where
    // Redo must return it. Pushing onto a QUndoStack runs redo once, which must not move it again.
    auto* command = new MatrixChangedCommand({m}, before);
    command->setText("Move");
    undo->AddCommand(command, false);
    EXPECT_EQ(m->GetMatrix(), end);
    undo->Undo(false);
    EXPECT_EQ(m->GetMatrix(), start);
    EXPECT_TRUE(m->GetRotationMatrix().isIdentity());
    undo->Redo(false);
    EXPECT_EQ(m->GetMatrix(), end);
    undo->Clear(false);
}

TEST_F(Commands, AnUndoneImportIsDeletedByTheNextPush) {
    ModelObject* m = Add();
    const QString id = m->GetId();
    auto* import = new VisibleCommand({m});
    import->setText("Import");
    undo->AddCommand(import, false);
    undo->Undo(false);
    EXPECT_FALSE(m->IsVisible());
    EXPECT_TRUE(scene->IsInScene(id));
    // A push discards the undone commands above the stack's position, and the import takes its
    // hidden model along.
    undo->AddCommand(new QUndoCommand("Move"), false);
    EXPECT_FALSE(scene->IsInScene(id));
    undo->Clear(false);
}

TEST_F(Commands, RemovedModelsComeBackAndGoForGoodWithTheCommand) {
    ModelObject* kept = Add();
    ModelObject* removed = Add();
    auto* command = new RemoveCommand({removed});
    command->setText("REMOVE");
    undo->AddCommand(command, false);
    EXPECT_FALSE(removed->IsVisible());
    undo->Undo(false);
    EXPECT_TRUE(removed->IsVisible());
    undo->Redo(false);
    // Copied now, because the model is gone after Clear.
    const QString id = removed->GetId();
    undo->Clear(false);
    EXPECT_FALSE(scene->IsInScene(id));
    EXPECT_TRUE(scene->IsInScene(kept->GetId()));
}
