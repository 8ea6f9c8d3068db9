#pragma once
// Registered scene objects over small generated meshes, for the tests of
// object kinds, the factory, placement and the geometry queries. Every
// fixture empties both registries when it ends.
#include <QVector3D>
#include <QVector>

#include <gtest/gtest.h>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "RegisteredModel.h"

namespace sceneobjects {

/// The twelve triangles of the box from lo to hi.
inline QVector<float> BoxSoup(const QVector3D& lo, const QVector3D& hi) {
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()},
                            {hi.x(), hi.y(), lo.z()}, {lo.x(), hi.y(), lo.z()},
                            {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    QVector<float> soup;
    for (const auto& f : faces) {
        for (int k : f) soup << c[k].x() << c[k].y() << c[k].z();
    }
    return soup;
}

/// A mesh built from soup, holding the builder's one reference.
inline MeshData* BuildMesh(const QVector<float>& soup, const QString& name = "part.stl") {
    auto* mesh = new MeshData(name);
    MeshBuilder().Build(soup, mesh);
    return mesh;
}

class SceneObjectsTest : public ::testing::Test {
  protected:
    void TearDown() override { ClearRegistries(); }

    /// A factory model over soup, registered with its support data, its boxes
    /// computed.
    ModelObject* AddModel(const QVector<float>& soup) {
        return AddRegisteredModel(BuildMesh(soup));
    }
    /// A model whose world box runs from lo to hi.
    ModelObject* AddBox(const QVector3D& lo, const QVector3D& hi) {
        ModelObject* model = AddModel(BoxSoup(QVector3D(), hi - lo));
        model->Translate(lo);
        return model;
    }
    /// A support of kind for model over soup, filed in its support data.
    SupportObject* AddSupport(ModelObject* model, int kind, const QVector<float>& soup) {
        SupportObject* support = ObjectFactory::NewSupportObject(model->GetId());
        support->SetSupportType(kind);
        SupportData* data = ObjectIdList::Find(SupportDataRegistry(), model->GetId());
        data->AddSupportObject(support, kind, support->GetId());
        data->AttachMesh(support->GetId(), BuildMesh(soup, "Support"));
        return support;
    }
};

}  // namespace sceneobjects
