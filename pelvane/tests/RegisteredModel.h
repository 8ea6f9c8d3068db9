#pragma once
// A factory model registered as the scene would hold it, for the tests and
// the benchmarks that build their scenes by hand.
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

/// A factory model over mesh (taking its reference), registered with its
/// support data, its boxes computed.
inline ModelObject* AddRegisteredModel(MeshData* mesh) {
    ModelObject* model = ObjectFactory::NewModelObject();
    model->SetMeshData(mesh);
    ObjectIdList::Add(ModelDataRegistry(), model->GetId(), new ModelData(model, mesh));
    ObjectFactory::CreateSupportData(model);
    model->UpdateBoundingBox();
    model->UpdateTotalBoundingBox();
    return model;
}
