#pragma once
// A scene of generated cubes for the editing, floor and undo tests: a real
// scene manager with the null mesh uploader, both undo stacks emptied
// around each test.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

#include "Controller/Model/ArrowObject.h"
#include "Controller/Model/GumballObject.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshUploader.h"
#include "Engine/Model/ModelData.h"

#include "AnsweringAsker.h"

namespace sceneedit {

/// The twelve triangles of the box [0, x] x [0, y] x [0, z].
inline QVector<float> CubeSoup(float x, float y, float z) {
    const float c[8][3] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0},
                           {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    QVector<float> soup;
    for (const auto& f : faces) {
        for (int corner : f) soup << c[corner][0] << c[corner][1] << c[corner][2];
    }
    return soup;
}

struct SceneEditFixture : testing::Test {
    NullMeshUploader uploader;
    pelvane_test::AnsweringAsker asker{UserAsker::NO};
    std::unique_ptr<SceneManager> scene;
    UndoManager* undo = UndoManager::Instance();

    void SetUp() override {
        MeshUploader::SetCurrent(&uploader);
        scene = std::make_unique<SceneManager>();
        scene->SetAsker(&asker);
        scene->EnsureSceneInitialized();
        undo->Clear(false);
        undo->Clear(true);
    }
    void TearDown() override {
        scene->ResetScene();
        scene.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MeshUploader::SetCurrent(nullptr);
    }
    /// A cube of side s whose lower corner lies at at; selected alone.
    ModelObject* AddCube(float s, const QVector3D& at = QVector3D(0, 0, 0)) {
        QString id;
        scene->AddMesh(CubeSoup(s, s, s), "cube.stl", id, false, 0);
        auto* model = static_cast<ModelObject*>(scene->Objects().FindById(id));
        model->Translate(at - model->GetBoundingBox().GetMin());
        Select({model});
        return model;
    }
    void Select(const QList<ModelObject*>& models) {
        scene->ClearSelection();
        for (ModelObject* model : models) model->SetSelected(true);
    }
    /// A support of model filed in its USER group, at the model's position.
    SupportObject* AddSupport(ModelObject* model) {
        SupportData* data = ObjectIdList::Find(SupportDataRegistry(), model->GetId());
        SupportObject* support = ObjectFactory::NewSupportObject(model->GetId());
        support->GetBehavior()->SetPosition(model->GetBehavior()->GetPosition());
        data->AddSupportObject(support, USER, support->GetId());
        return support;
    }
    SymbolObject* AddSymbol(ModelObject* model) {
        SupportData* data = ObjectIdList::Find(SupportDataRegistry(), model->GetId());
        SymbolObject* symbol = ObjectFactory::NewSymbolObject(model->GetId(), USER);
        data->AddSymbolObject(symbol, USER, symbol->GetId());
        return symbol;
    }
    QVector3D Min(const ModelObject* model) const { return model->GetBoundingBox().GetMin(); }
    QVector3D Max(const ModelObject* model) const { return model->GetBoundingBox().GetMax(); }
};

}  // namespace sceneedit
