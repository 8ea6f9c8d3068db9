#pragma once
// A model on the plate with its support data, the real support library, and
// both undo stacks emptied around every test. Objects that support editing
// deletes go at the next flush.
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportWrapper.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "SceneObjectsFixture.h"

namespace supportedit {

class SupportEditTest : public sceneobjects::SceneObjectsTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(SupportWrapper::Instance().IsLoaded());
        qRegisterMetaType<ModelObject*>("ModelObject*");
        ClearStacks();
        model_ = AddModel(sceneobjects::BoxSoup({0, 0, 2}, {10, 10, 12}));
        data_ = ObjectIdList::Find(SupportDataRegistry(), model_->GetId());
    }
    void TearDown() override {
        ClearStacks();
        Flush();
        SceneObjectsTest::TearDown();
        Flush();
    }
    static void ClearStacks() {
        UndoManager::Instance()->Clear(true);
        UndoManager::Instance()->Clear(false);
    }
    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static QUndoStack* EditStack() { return UndoManager::Instance()->SupportStack(); }
    static QUndoStack* MainStack() { return UndoManager::Instance()->MainStack(); }

    QString ModelId() const { return model_->GetId(); }
    SupportObject* Support(const QString& id) const {
        SupportObject* support = nullptr;
        return data_->FindSupportObject(id, support) ? support : nullptr;
    }
    SymbolObject* Symbol(const QString& id) const {
        SymbolObject* symbol = nullptr;
        return data_->FindSymbolObject(id, symbol) ? symbol : nullptr;
    }
    /// The support or symbol of id; null when it is not registered.
    ModelObject* Object(const QString& id) const {
        if (SupportObject* support = Support(id)) return support;
        return Symbol(id);
    }
    /// Triangles of the mesh the object of id draws; -1 without one.
    int Triangles(const QString& id) const {
        const ModelObject* object = Object(id);
        MeshData* mesh = nullptr;
        if (!object || !data_->FindSupportMesh(object->GetMeshKey(), mesh)) return -1;
        return mesh->TriangleCount();
    }

    ModelObject* model_ = nullptr;
    SupportData* data_ = nullptr;
};

}  // namespace supportedit
