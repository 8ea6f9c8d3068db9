/*
 * Builds scene objects in three ways: fresh ones with a drawer and palette colours, clones of
 * existing ones, and previews of an existing mesh. Each New* function hands a null pointer to its
 * Create* twin, so construction is written once, in Create*. Model and floor clones, like
 * previews, take a further reference on the source's mesh and enter ModelDataRegistry under their
 * own id. Support and symbol clones instead start from a fresh object and copy state field by
 * field, without registering it. Only previews are announced by a signal.
 */
#include "Controller/Model/ObjectFactory.h"

#include <QtDebug>

#include "Controller/Model/ArrowObject.h"
#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/FloorObject.h"
#include "Controller/Model/GumballDrawImplementor.h"
#include "Controller/Model/GumballObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Model/VexanObject.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportData.h"
#include "Engine/Draw/ArrowDrawImplementor.h"
#include "Engine/Draw/BaseDrawImplementor.h"
#include "Engine/Draw/CubeDrawImplementor.h"
#include "Engine/Draw/OrientationDrawImplementor.h"
#include "Engine/Draw/RectangleDrawImplementor.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"

namespace {
// The index is not checked, so it must be a valid entry of the palette array; the reference points
// into that array.
const QColor& Palette(int index) {
    return SceneSetting::Instance()->GetColors()[index];
}

/// Registers a ModelData for copy holding one more reference of source's mesh.
void ShareMesh(const ModelObject* source, ModelObject* copy) {
    const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), source->GetId());
    // A source without registered data or without a mesh still gives the copy a ModelData, holding
    // null, so the copy's id has an entry either way.
    MeshData* mesh = data ? data->GetMesh() : nullptr;
    if (mesh) mesh->AddRef();
    // The copy's id is new, so the registry takes it.
    ObjectIdList::Add(ModelDataRegistry(), copy->GetId(), new ModelData(copy, mesh));
}
}  // namespace

namespace ObjectFactory {

// The incoming pointer is overwritten without being read: an object it pointed to before is not
// deleted. The same holds for the other Create* functions.
void CreateModelObject(ModelObject*& object) {
    auto* drawer = new ModelDrawImplementor;
    drawer->SetColor(Palette(0));
    drawer->SetBoxColor(Palette(4));
    object = new ModelObject(drawer);
    object->SetColors(Palette(0), Palette(1), Palette(2));
}

ModelObject* NewModelObject() {
    ModelObject* object = nullptr;
    CreateModelObject(object);
    return object;
}

void CreateFloorObject(FloorObject*& object) {
    object = new FloorObject(new ModelDrawImplementor);
    object->SetColors(Palette(28), Palette(28), Palette(28));
}

FloorObject* NewFloorObject() {
    FloorObject* object = nullptr;
    CreateFloorObject(object);
    return object;
}

// Entries 21, 21, 23 and 24 are also the row SupportObject uses for AUTO and USER, but the stored
// kind stays 0 until SetSupportType is called.
void CreateSupportObject(const QString& modelId, SupportObject*& object) {
    auto* drawer = new ModelDrawImplementor;
    drawer->SetColor(Palette(21));
    object = new SupportObject(drawer, modelId);
    object->SetHoverColors(Palette(21), Palette(21), Palette(23), Palette(24));
}

SupportObject* NewSupportObject(const QString& modelId) {
    SupportObject* object = nullptr;
    CreateSupportObject(modelId, object);
    return object;
}

ModelDrawImplementor* CreateSymbolDrawImplementor() {
    auto* drawer = new ModelDrawImplementor;
    drawer->SetColor(Palette(22));
    return drawer;
}

void CreateSymbolObject(const QString& modelId, int kind, SymbolObject*& object) {
    // The class is fixed here, whereas SetSymbolType changes only the colours and the stored kind.
    // A symbol made as another kind therefore never gains the branch ids and branch point of a
    // TreeObject.
    if (kind == TREE || kind == TREEBRANCH) {
        object = new TreeObject(CreateSymbolDrawImplementor(), modelId);
    } else {
        object = new SymbolObject(CreateSymbolDrawImplementor(), modelId);
    }
    object->SetHoverColors(Palette(22), Palette(22), Palette(23), Palette(24));
    // Called last because it repaints from the kind's own row: CONE ends with entries 16, 18, 19
    // and 20, while a kind without a row keeps the 22, 22, 23, 24 just set.
    object->SetSymbolType(kind);
}

SymbolObject* NewSymbolObject(const QString& modelId, int kind) {
    SymbolObject* object = nullptr;
    CreateSymbolObject(modelId, kind, object);
    return object;
}

// Takes no reference on mesh, so the caller must see that the mesh outlives its use by the drawer;
// GenerateVxnObject does so by calling AddRef first. With a null mesh the drawer gets no buffers.
void CreateVexanObject(const MeshData* mesh, VexanObject*& object) {
    auto* drawer = new ModelDrawImplementor;
    if (mesh) {
        drawer->SetBuffers(mesh->VertexBuffer(), mesh->NormalBuffer(), mesh->VertexCount());
    }
    object = new VexanObject(drawer);
    object->SetColors(Palette(27), Palette(27));
}

VexanObject* NewVexanObject(const MeshData* mesh) {
    VexanObject* object = nullptr;
    CreateVexanObject(mesh, object);
    return object;
}

void CreateArrowObject(ArrowObject*& object) {
    object = new ArrowObject(new ArrowDrawImplementor);
}

ArrowObject* NewArrowObject() {
    ArrowObject* object = nullptr;
    CreateArrowObject(object);
    return object;
}

void CreateGumballObject(const QVector3D& position, double size, GumballObject*& object) {
    auto* drawer = new GumballDrawImplementor;
    drawer->SetPosition(position);
    drawer->SetRadius(size);
    object = new GumballObject(drawer);
}

GumballObject* NewGumballObject(const QVector3D& position, double size) {
    GumballObject* object = nullptr;
    CreateGumballObject(position, size, object);
    return object;
}

void CreateBoxObject(const QSizeF& margin, const QVector3D& plateSize, const QColor& fill,
                     const QColor& grid, SimpleObject*& object) {
    object = new SimpleObject(new BaseDrawImplementor(margin, plateSize, fill, grid));
}

SimpleObject* NewBoxObject(const QSizeF& margin, const QVector3D& plateSize, const QColor& fill,
                           const QColor& grid) {
    SimpleObject* object = nullptr;
    CreateBoxObject(margin, plateSize, fill, grid, object);
    return object;
}

void CreateCubeObject(const BoundingBox& box, const QColor& color, SimpleObject*& object) {
    auto* drawer = new CubeDrawImplementor;
    drawer->SetBox(box);
    drawer->SetColor(color);
    object = new SimpleObject(drawer);
}

SimpleObject* NewCubeObject(const BoundingBox& box, const QColor& color) {
    SimpleObject* object = nullptr;
    CreateCubeObject(box, color, object);
    return object;
}

void CreateOrientationObject(const QVector3D& plateSize, const QColor& color,
                             SimpleObject*& object) {
    object = new SimpleObject(new OrientationDrawImplementor(plateSize, color));
}

SimpleObject* NewOrientationObject(const QVector3D& plateSize, const QColor& color) {
    SimpleObject* object = nullptr;
    CreateOrientationObject(plateSize, color, object);
    return object;
}

void CreateRectangleObject(const std::array<QVector3D, 4>& corners, const QColor& color,
                           SimpleObject*& object) {
    // A std::array does not convert to a plain array or pointer by itself, so the corners are
    // copied, in their given order, into one.
    const QVector3D c[4] = {corners[0], corners[1], corners[2], corners[3]};
    auto* drawer = new RectangleDrawImplementor(c);
    drawer->SetColor(color);
    object = new SimpleObject(drawer);
}

SimpleObject* NewRectangleObject(const std::array<QVector3D, 4>& corners, const QColor& color) {
    SimpleObject* object = nullptr;
    CreateRectangleObject(corners, color, object);
    return object;
}

// A null source gives null here and in CloneFloorObject, whereas the support and symbol clones
// then return a fresh object with default state.
ModelObject* CloneModelObject(const ModelObject* source) {
    if (!source) return nullptr;
    auto* copy = new ModelObject(*source);
    ShareMesh(source, copy);
    return copy;
}

FloorObject* CloneFloorObject(const FloorObject* source) {
    if (!source) return nullptr;
    auto* copy = new FloorObject(*source);
    ShareMesh(source, copy);
    return copy;
}

// The mapping id and branchIds are not carried over; the copy starts without them, and modelId may
// name another owner than the source's.
SupportObject* CloneSupportObject(const QString& modelId, const SupportObject* source) {
    SupportObject* copy = NewSupportObject(modelId);
    if (!source) return copy;
    copy->SetSupportInfo(source->GetSupportInfo());
    copy->SetCenter(source->GetCenter());
    // The valid flag has to be set before the kind, because SetSupportType picks colours from it:
    // a tree support that is not valid gets entry 15, and in the opposite order it would be
    // painted with entry 10.
    copy->SetValid(source->IsValid());
    copy->SetSupportType(source->GetSupportType());
    copy->GetBehavior()->SetBaseMatrixAndUpdate(source->GetMatrix());
    copy->SetVisible(source->IsVisible());
    copy->SetHidden(source->IsHidden());
    return copy;
}

SymbolObject* CloneSymbolObject(const QString& modelId, const SymbolObject* source) {
    // The kind is passed at creation since it decides between TreeObject and SymbolObject; setting
    // it afterwards could not change the class. Mapping ids, branch ids and the branch point are
    // not copied.
    SymbolObject* copy = NewSymbolObject(modelId, source ? source->GetSymbolType() : 0);
    if (!source) return copy;
    copy->SetSymbolInfo(source->GetSymbolInfo());
    copy->SetDirection(source->GetDirection());
    copy->SetCenter(source->GetCenter());
    copy->GetBehavior()->SetBaseMatrixAndUpdate(source->GetMatrix());
    copy->SetVisible(source->IsVisible());
    copy->SetHidden(source->IsHidden());
    return copy;
}

SupportData* CreateSupportData(ModelObject* model) {
    auto* data = new SupportData(model);
    // Without a model there is no id to register under, so the caller holds the only pointer to
    // the new set.
    if (model) ObjectIdList::Add(SupportDataRegistry(), model->GetId(), data);
    return data;
}

SupportData* CopySupportData(ModelObject* model, const SupportData* source) {
    SupportData* data = CreateSupportData(model);
    // The clones are filled in under the new model's id, not the source's, so that they name the
    // new model as their owner.
    if (model) data->CopyFrom(model->GetId(), source);
    return data;
}

}  // namespace ObjectFactory

// Created on the first call and never deleted, so the pointer stays usable until the process ends.
ModelObjectGenerator* ModelObjectGenerator::Instance() {
    static ModelObjectGenerator* instance = new ModelObjectGenerator;
    return instance;
}

VexanObject* ModelObjectGenerator::GenerateVxnObject(const ModelObject* source, bool visible,
                                                     bool selected) {
    MeshData* mesh = nullptr;
    // A support is also a ModelObject, so it is tested first: its mesh is kept in its owner's
    // support data under the mesh key, while other sources have theirs in ModelDataRegistry under
    // their own id.
    if (auto* support = qobject_cast<const SupportObject*>(source)) {
        if (const SupportData* data =
                ObjectIdList::Find(SupportDataRegistry(), support->GetModelId())) {
            data->FindSupportMesh(support->GetMeshKey(), mesh);
        }
    } else if (source) {
        if (const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), source->GetId())) {
            mesh = data->GetMesh();
        }
    }
    // A null source also ends here, since neither branch above then sets mesh; below this point
    // source can be dereferenced.
    if (!mesh) {
        qCritical() << "MeshData is null";
        return nullptr;
    }
    // This reference belongs to the preview's own ModelData, so that source and preview each
    // account for the shared mesh.
    mesh->AddRef();
    VexanObject* preview = ObjectFactory::NewVexanObject(mesh);
    ObjectIdList::Add(ModelDataRegistry(), preview->GetId(), new ModelData(preview, mesh));
    ObjectIdList::Add(SupportDataRegistry(), preview->GetId(), new SupportData(preview));
    preview->GetBehavior()->SetBaseMatrixAndUpdate(source->GetMatrix());
    // Both boxes come after the registration and the matrix: the local box is computed from the
    // mesh registered under the preview's id, placed by its matrix.
    preview->UpdateBoundingBox();
    preview->UpdateTotalBoundingBox();
    preview->SetVisible(visible);
    preview->SetSelected(selected);
    // Emitted last, so directly connected receivers see a preview already registered, placed and
    // flagged.
    emit signalVxnObjectCreated(preview);
    return preview;
}
