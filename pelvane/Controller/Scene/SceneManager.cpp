/*
 * Keeps the draw-ordered object list and the registries of model and support data in step: adding
 * a model enters it in both, and its delete signal takes it out again together with its supports.
 * Signals from models and from the support control arrive at slots here, which relay them to
 * listeners or refresh the gumball and the boundary flags. Selection and visibility are read from
 * the objects at every query instead of being kept in a second list. ResetScene takes the scene
 * down in dependency order, after which EnsureSceneInitialized builds the plate shapes, camera,
 * gumball and arrow again.
 */
#include "Controller/Scene/SceneManager.h"

#include <QDebug>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

#include "Common/ShownNumbers.h"
#include "Common/Translation.h"
#include "Common/UserAsker.h"
#include "Controller/Model/ArrowObject.h"
#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/FloorObject.h"
#include "Controller/Model/GumballHolder.h"
#include "Controller/Model/GumballObject.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/FloorControl.h"
#include "Controller/Scene/ModelQueries.h"
#include "Controller/Scene/PlateShapes.h"
#include "Controller/Scene/PlatformPlacer.h"
#include "Controller/Scene/SceneHelpers.h"
#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Controller/View3DControl.h"
#include "Engine/Camera/CameraHolder.h"
#include "Engine/Model/MeshBuilder.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "Jovvxn/PrintPrivewer.h"

namespace {
/// Radius of the gumball's rings in mm.
constexpr double kGumballSize = 10.0;

QString Text(const char* key) {
    return Translation::Instance()->GetText(QString::fromLatin1(key));
}
}  // namespace

SceneManager::SceneManager(View3DControl* view)
    : view_(view),
      plateShapes_(std::make_unique<PlateShapes>(&objects_)),
      gumball_(std::make_unique<GumballHolder>()),
      arrow_(std::make_unique<FaceArrowHolder>()),
      heightLimit_(float(SceneSetting::Instance()->PlatformHeight())),
      supportControl_(new SupportControl(this)),
      printPrivewer_(std::make_unique<PrintPrivewer>()) {
    SupportControl* c = supportControl_;
    connect(c, &SupportControl::signalAddObject, this, &SceneManager::OnAddObject);
    connect(c, &SupportControl::signalModelStatusIsNormal, this,
            &SceneManager::OnModelStatusIsNormal);
    connect(c, &SupportControl::signalExportStlFile, this, &SceneManager::OnSupportExportFile);
    connect(c, &SupportControl::signalSupportObjectChanged, this,
            &SceneManager::OnSupportObjectChanged);
    connect(c, &SupportControl::signalGeneratePercentage, this,
            &SceneManager::OnSupportGeneratePercentage);
    connect(c, &SupportControl::signalAskUserChangeSupport, this,
            &SceneManager::OnSupportAskUserChange);
    connect(c, &SupportControl::signalSupportPageChanged, this,
            &SceneManager::OnSupportPageChanged);
    connect(c, &SupportControl::signalSupportGenerate, this, &SceneManager::OnSupportGenerate);
    connect(c, &SupportControl::signalSupportCanceled, this, &SceneManager::OnSupportCanceled);
    connect(c, &SupportControl::signalGenerateFinished, this,
            &SceneManager::OnSupportGenerateFinished);
    // The generator is a shared instance and not a member, so its preview objects reach the list
    // through this connection.
    connect(ModelObjectGenerator::Instance(), &ModelObjectGenerator::signalVxnObjectCreated, this,
            &SceneManager::OnVxnObjectCreated);
}

SceneManager::~SceneManager() {
    // A support run still in flight must not reach the objects that go now.
    supportControl_->StopRun();
    // The previews go while the scene that lists them still answers their
    // deletion.
    printPrivewer_.reset();
    ReleaseSupportHide();
    // The list refers to the plate shapes, gumball and arrow, so it is emptied before
    // ReleaseSceneObjects deletes them.
    objects_.Clear();
    ReleaseSceneObjects();
}

// Also runs when nothing has been made yet, as in the first InitScene: qDeleteAll on an empty list
// and delete on a null arrow do nothing.
void SceneManager::ReleaseSceneObjects() {
    qDeleteAll(plateObjects_);
    plateObjects_.clear();
    plateShapes_->Release();
    gumball_->ReleaseObject();
    // The holder has just a plain pointer, so the arrow is deleted before Release forgets it; the
    // other order would lose the pointer and leak the object.
    delete arrow_->GetArrow();
    arrow_->Release();
    camera_.reset();
    ReleaseLights();
}

GumballObject* SceneManager::Gumball() const {
    return gumball_->GetObject();
}

ArrowObject* SceneManager::Arrow() const {
    return arrow_->GetArrow();
}

// Repeated calls return at once until ResetScene lowers the flag. InitScene does not set the flag
// itself, so after a direct call to it the next call here may build the scene again.
void SceneManager::EnsureSceneInitialized() {
    if (initialized_) return;
    initialized_ = InitScene();
}

bool SceneManager::InitScene() {
    // A second initialisation without a reset replaces what the first made.
    for (ObjectBase* shape : plateObjects_) objects_.RemoveById(shape->GetId());
    if (gumball_->GetObject()) objects_.RemoveById(gumball_->GetId());
    if (arrow_->GetArrow()) objects_.RemoveById(arrow_->GetArrowId());
    ReleaseSceneObjects();
    const SceneSetting* setting = SceneSetting::Instance();
    const QVector3D volume(float(setting->PlatformWidth()), float(setting->PlatformDepth()),
                           float(setting->PlatformHeight()));
    camera_ = std::make_unique<CameraHolder>(view_, volume.x(), volume.y(), volume.z());
    // Plate box, cube, orientation marker, height-limit rectangle.
    const int before = objects_.Objects().size();
    plateShapes_->Build(volume);
    // PlateShapes appends to the shared list, so the entries from the old size onward are the ones
    // this build made. They are noted here because a later rebuild removes them by id and
    // ReleaseSceneObjects deletes them.
    for (int i = before; i < objects_.Objects().size(); ++i)
        plateObjects_.append(objects_.Objects().at(i));
    // Until SetHeightLimit has been called the limit follows the platform height. A limit given
    // there survives rebuilds and resets, since neither clears heightLimitSet_.
    if (!heightLimitSet_) heightLimit_ = volume.z();
    plateShapes_->SetHeightLimit(heightLimit_);
    clipboardIds_.clear();
    // The gumball starts in the middle of the plate at z 0: a platform of 200 x 150 gives (100,
    // 75, 0).
    objects_.Append(gumball_->CreateObject(
        QVector3D(float(setting->PlatformWidth() / 2), float(setting->PlatformDepth() / 2), 0.0f),
        kGumballSize));
    objects_.Append(arrow_->CreateArrow());
    return true;
}

// Whatever may still refer to scene objects goes first: the support run, the preview, the hide
// command, the saved states and the undo records. Then the list and the registries are emptied,
// and after them the plate shapes, gumball and arrow are deleted, so that no list entry points at
// a freed object.
void SceneManager::ResetScene() {
    supportControl_->StopRun();
    printPrivewer_->ExitPreview();
    printPrivewer_->ClearPreviewObjects();
    ReleaseSupportHide();
    savedStates_.clear();
    clipboardIds_.clear();
    UndoManager::Instance()->Clear(false);
    UndoManager::Instance()->Clear(true);
    if (floorControl_) floorControl_->Clear();
    // Comes after the floors are cleared, because it compares the current count with the one last
    // announced.
    AnnounceFloorCount();
    objects_.Clear();
    ClearRegistries();
    ReleaseSceneObjects();
    pickedId_.clear();
    gumballDragging_ = false;
    gumballTurned_ = false;
    lastGumballAngles_ = QVector3D();
    initialized_ = false;
    floorFileMode_ = true;
}

// The list order is the draw order, so this follows additions to the list to bring the gumball
// back to the end. Before the gumball exists it does nothing.
void SceneManager::SwapGumballToEnd() {
    if (gumball_->GetObject()) objects_.SwapToEnd(gumball_->GetId());
}

// The suffix test ignores case, so "base.FLOOR" becomes a floor template even when asFloor is
// false. The id is an output, and place matters for models alone. The returned mesh is the one the
// new object uses, not a copy, so changing it changes the scene.
MeshData* SceneManager::AddMesh(const QVector<float>& triangles, const QString& path, QString& id,
                                bool asFloor, int place) {
    auto* mesh = new MeshData(path);
    MeshBuilder().Build(triangles, mesh);
    if (asFloor || QFileInfo(path).suffix().toLower() == QLatin1String("floor")) {
        floorFileMode_ = false;
        AddFloorBlock(mesh, id);
    } else {
        AddModelObject(mesh, id, place);
    }
    return mesh;
}

// Builds a model in a fixed order: list entry, registry entries, signal connections, bounding
// boxes, selection, and then placement, which needs the boxes. The new model is added to the
// current selection; models selected before stay selected.
void SceneManager::AddModelObject(MeshData* mesh, QString& id, int place) {
    ModelObject* model = ObjectFactory::NewModelObject();
    model->SetMeshData(mesh);
    objects_.Insert(kModelInsertIndex, model);
    SwapGumballToEnd();
    auto* supports = new SupportData(model);
    connect(supports, &SupportData::signalDeleteSupportObject, this,
            &SceneManager::OnSupportObjectDelete);
    connect(supports, &SupportData::signalSupportSelected, this, &SceneManager::OnSupportSelected);
    // The model was just made: its id (a fresh UUID) is in neither registry,
    // and a search for it before each append would make adding the models
    // of a large file quadratic.
    ModelDataRegistry().append(qMakePair(model->GetId(), new ModelData(model, mesh)));
    SupportDataRegistry().append(qMakePair(model->GetId(), supports));
    // Connected after both registry entries exist, because the selection below can run
    // OnModelSelectedChanged, and its listeners may look the model up by id.
    ConnectModelObject(model);
    model->UpdateBoundingBox();
    model->UpdateTotalBoundingBox();
    model->ResetCenter();
    model->SaveImportBoundingBox();
    model->SetSelected(true);
    id = model->GetId();
    // A value other than 1 leaves the model at the coordinates of its mesh.
    if (place == 1) {
        const QPointF spot = PlatformPlacer().PlaceModel(model);
        const QVector3D c = model->GetWorldCenter();
        const BoundingBox box = model->GetBoundingBox();
        const float z = box.IsEmpty() ? 0.0f : box.GetMin().z();
        // Moves the centre to the spot in x and y and the lowest point to z 0. With the centre at
        // (10, 20), the spot at (100, 75) and a lowest z of -5, the shift is (90, 55, 5).
        model->Translate(QVector3D(float(spot.x()) - c.x(), float(spot.y()) - c.y(), -z));
        emit signalUpdateInformation();
    }
    if (meshBatch_) return;
    UpdateGumball();
    CheckBoundary();
}

void SceneManager::EndMeshBatch() {
    if (!meshBatch_) return;
    // Lowered before the signal goes out, so that selection changes made by its listeners are
    // handled at once and not noted for a batch that has ended.
    meshBatch_ = false;
    if (batchSelectionChanged_) {
        batchSelectionChanged_ = false;
        gumball_->SetVisible(SelectedModelCount() > 0);
        // One signal stands for every selection change noted during the batch and carries the type
        // MODEL whatever types changed.
        emit signalModelSelectChanged(OBJECTTYPE::MODEL);
    }
    UpdateGumball();
    CheckBoundary();
}

// Unlike a model, a floor block is appended at the end of the list, gets no support data, is not
// selected and has just its delete signal connected. It stays hidden because it serves
// FloorControl as a template.
void SceneManager::AddFloorBlock(MeshData* mesh, QString& id) {
    FloorObject* block = ObjectFactory::NewFloorObject();
    block->SetMeshData(mesh);
    objects_.Append(block);
    SwapGumballToEnd();
    ObjectIdList::Add(ModelDataRegistry(), block->GetId(), new ModelData(block, mesh));
    block->UpdateBoundingBox();
    connect(block, &ObjectBase::signalDeleteObject, this, &SceneManager::OnObjectDelete);
    id = block->GetId();
    block->SetVisible(false);
    // The control is made with the first template, which is why other methods test floorControl_
    // for null.
    if (!floorControl_) floorControl_ = new FloorControl(this);
    floorControl_->AddTemplate(block);
}

void SceneManager::ConnectModelObject(ModelObject* model) {
    connect(model, &ModelObject::signalModelSelectedChanged, this,
            &SceneManager::OnModelSelectedChanged);
    connect(model, &ModelObject::signalModelVisible, this, &SceneManager::OnModelVisibleChanged);
    connect(model, &ModelObject::signalModelOutOfBoundary, this,
            &SceneManager::OnModelOutOfBoundary);
    connect(model, &ObjectBase::signalDeleteObject, this, &SceneManager::OnObjectDelete);
    connect(model, &ModelObject::signalModelUpdate, this, &SceneManager::OnMatrixUpdate);
}

// The boundary and matrix signals are left unconnected here, so previews do not reach
// OnModelOutOfBoundary or OnMatrixUpdate through this method.
void SceneManager::ConnectPreviewObject(ModelObject* preview) {
    connect(preview, &ModelObject::signalModelSelectedChanged, this,
            &SceneManager::OnModelSelectedChanged);
    connect(preview, &ModelObject::signalModelVisible, this, &SceneManager::OnModelVisibleChanged);
    connect(preview, &ObjectBase::signalDeleteObject, this, &SceneManager::OnObjectDelete);
}

// Enters the preview in the list but makes no registry entry, so registry-based queries such as
// GetModelObjects do not find it through this slot, while list-based ones such as
// GetVisibleObjects do.
void SceneManager::OnVxnObjectCreated(ModelObject* object) {
    if (!object) return;
    objects_.Insert(kModelInsertIndex, object);
    ConnectPreviewObject(object);
    SwapGumballToEnd();
}

void SceneManager::OnAddObject(ModelObject* object) {
    if (!object) return;
    connect(object, &ObjectBase::signalDeleteObject, this, &SceneManager::OnObjectDelete);
    objects_.Insert(kModelInsertIndex, object);
    SwapGumballToEnd();
    // An object still being edited is listed without an information update.
    if (object->IsEditing()) return;
    if (loadingSupports_) {
        // Remembers that an update is owed, so that loading many supports does not refresh the
        // listeners once per object.
        informationDeferred_ = true;
        return;
    }
    emit signalUpdateInformation();
}

// Serves models, floor blocks, previews and added support objects alike, so every step has to cope
// with an id it does not know. The holders of references are told first, and the registries come
// last.
void SceneManager::OnObjectDelete(QString id) {
    if (floorControl_) floorControl_->ForgetBlock(id);
    if (supportHide_) supportHide_->Forget(id);
    // Compares ids by calling the listed objects, so the object being deleted must still answer
    // GetId when its signal arrives.
    supportHidden_.erase(std::remove_if(supportHidden_.begin(), supportHidden_.end(),
                                        [&](ModelObject* o) { return o->GetId() == id; }),
                         supportHidden_.end());
    objects_.RemoveById(id);
    // The model's supports and symbols go with its support data: none may
    // stay in the list to be drawn or picked once they are freed.
    if (SupportData* data = ObjectIdList::Find(SupportDataRegistry(), id)) {
        for (int group : {int(USER), int(CONE), int(TREE)}) {
            for (const SupportObject* support : data->GetSupportObjects(group))
                objects_.RemoveById(support->GetId());
            for (const SymbolObject* symbol : data->GetSymbolObjects(group))
                objects_.RemoveById(symbol->GetId());
        }
    }
    // Has to follow the loop above, which finds the supports and symbols through the registry
    // entry removed here.
    RemoveFromRegistries(id);
}

void SceneManager::OnSupportObjectDelete(QString id) {
    objects_.RemoveById(id);
}

void SceneManager::OnSupportSelected(QString) {
    emit signalUpdateInformation();
}

void SceneManager::OnSupportExportFile(QString fileName, QString modelID) {
    emit signalExportStlFile(fileName, modelID);
}

// The total box is recomputed before the update signal, so listeners read the new extent. An
// unknown id skips that step and still refreshes the rest.
void SceneManager::OnSupportObjectChanged(QString modelID) {
    if (ModelData* data = ObjectIdList::Find(ModelDataRegistry(), modelID)) {
        if (ModelObject* model = data->GetModel()) model->UpdateTotalBoundingBox();
    }
    UpdateGumball();
    CheckBoundary();
    emit signalUpdateInformation();
}

// The answer comes back through the reference, so a listener must be connected directly: a queued
// one would answer after the caller has read it. Without a listener the caller's value stands.
void SceneManager::OnSupportAskUserChange(bool& change) {
    emit signalAskMessage(Text("L_LEAVE_MANUAL_MODE"), Text("M_STILL_HAS_SUPPORT_POINT"), change);
}

void SceneManager::OnSupportPageChanged() {
    emit signalSupportPageChanged();
}

void SceneManager::OnSupportGenerate() {
    emit signalSupportGenerate();
}

void SceneManager::OnSupportCanceled() {
    emit signalSupportCanceled();
}

void SceneManager::OnModelStatusIsNormal() {
    emit signalUpdateInformation();
}

void SceneManager::OnSupportGeneratePercentage(int percent) {
    emit signalSupportGeneratePercentage(percent);
}

void SceneManager::OnModelOutOfBoundary(QString id, OBJECTTYPE type, bool outside) {
    emit signalModelOutOfPlatform(id, type, outside);
}

// Returns the selection in list order. Hidden objects are left out even if they are still flagged
// as selected, so edits pass them by. The type is tested before the cast, because the list also
// holds plate shapes, the gumball and supports.
QList<ModelObject*> SceneManager::GetSelectedObjects(bool modelsOnly) const {
    QList<ModelObject*> selected;
    for (ObjectBase* object : objects_.Objects()) {
        const OBJECTTYPE type = object->GetType();
        if (type != OBJECTTYPE::MODEL && (modelsOnly || type != OBJECTTYPE::PREVIEW)) continue;
        auto* model = static_cast<ModelObject*>(object);
        if (model->IsSelected() && model->IsVisible()) selected.append(model);
    }
    return selected;
}

QList<QString> SceneManager::GetSelectedIds() const {
    QList<QString> ids;
    for (const ModelObject* model : GetSelectedObjects(false)) ids.append(model->GetId());
    return ids;
}

// Does not test visibility, unlike GetSelectedObjects, so hidden models lose their selection too.
// Objects that are not selected are not touched, which spares them a needless change.
void SceneManager::ClearSelection() {
    for (ObjectBase* object : objects_.ModelsAndFloors()) {
        auto* model = static_cast<ModelObject*>(object);
        if (model->IsSelected()) model->SetSelected(false);
    }
}

int SceneManager::SelectedModelCount() const {
    return GetSelectedObjects(true).size();
}

// Puts the gumball at the centre of the selection's box: bounds (0, 0, 0) to (20, 10, 30) give
// (10, 5, 15). During a gumball drag, or with nothing selected, it stays where it is.
void SceneManager::UpdateGumball() {
    if (gumballDragging_) return;
    QVector3D a, b;
    if (GetSelectionBounds(a, b)) gumball_->SetPosition((a + b) * 0.5f);
}

void SceneManager::OnModelSelectedChanged(QString, OBJECTTYPE type, bool selected) {
    if (meshBatch_) {
        batchSelectionChanged_ = true;
        return;
    }
    const int count = SelectedModelCount();
    // The count covers models and not previews. Deselecting one of several models, or selecting a
    // preview alone, therefore leaves the gumball's visibility unchanged.
    if (count == 0 && !selected) gumball_->SetVisible(false);
    if (count > 0 && selected) gumball_->SetVisible(true);
    emit signalModelSelectChanged(type);
    UpdateGumball();
}

void SceneManager::OnModelVisibleChanged(QString, OBJECTTYPE type, bool) {
    // Hidden models do not count as selected, so hiding the last selected one hides the gumball
    // and showing it again brings the gumball back.
    gumball_->SetVisible(SelectedModelCount() > 0);
    emit signalModelVisibleChanged(type);
}

// Walks the registry, which also holds floor blocks, so the result is not limited to the type
// MODEL. Floor templates are made hidden and drop out when visibleOnly is set.
QList<ModelObject*> SceneManager::GetModelObjects(bool visibleOnly) const {
    QList<ModelObject*> models;
    for (const ModelData* data : ObjectIdList::Objects(ModelDataRegistry())) {
        ModelObject* model = data->GetModel();
        if (model && (!visibleOnly || model->IsVisible())) models.append(model);
    }
    return models;
}

QList<ModelObject*> SceneManager::GetVisibleObjects() const {
    QList<ModelObject*> visible;
    for (ObjectBase* object : objects_.Objects()) {
        const OBJECTTYPE type = object->GetType();
        if ((type == OBJECTTYPE::MODEL || type == OBJECTTYPE::PREVIEW ||
             type == OBJECTTYPE::FLOOR) &&
            object->IsVisible()) {
            visible.append(static_cast<ModelObject*>(object));
        }
    }
    return visible;
}

// Asks both places, so an id that is registered but no longer listed counts as gone.
// GetWorldVertices and GetWorldMeshes rely on this before they gather geometry.
bool SceneManager::IsInScene(const QString& id) const {
    return ObjectIdList::Contains(ModelDataRegistry(), id) && objects_.ContainsId(id);
}

QList<ModelInfo> SceneManager::GetModelMeshes(bool visibleOnly) const {
    QList<ModelInfo> infos;
    for (const ModelData* data : ObjectIdList::Objects(ModelDataRegistry())) {
        const ModelObject* model = data->GetModel();
        if (model && (!visibleOnly || model->IsVisible())) infos.append(ModelInfo(data));
    }
    return infos;
}

QList<ModelInfo> SceneManager::GetSelectedModelMeshes() const {
    QList<ModelInfo> infos;
    for (const ModelObject* model : GetSelectedObjects(false)) {
        // Previews can be selected too; those without a registry entry have no mesh data to report
        // and are skipped.
        const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), model->GetId());
        if (data && model->IsVisible()) infos.append(ModelInfo(data));
    }
    return infos;
}

QVector<double> SceneManager::GetWorldVertices(const QString& id) const {
    return IsInScene(id) ? GetWorldVerticesWithSupports(id) : QVector<double>();
}

ExportMeshes SceneManager::GetWorldMeshes(const QString& id) const {
    return IsInScene(id) ? GetWorldMeshesWithSupports(id) : ExportMeshes();
}

bool SceneManager::GetObjectsBounds(const QList<ModelObject*>& objects, QVector3D& minimum,
                                    QVector3D& maximum) const {
    if (objects.isEmpty()) return false;
    const float big = std::numeric_limits<float>::max();
    // Starts from an inverted box, so the first object sets both corners. With an empty list the
    // method has already returned false and left the outputs untouched.
    QVector3D lo(big, big, big), hi(-big, -big, -big);
    for (const ModelObject* object : objects) {
        const BoundingBox box = object->GetBoundingBox();
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], box.GetMin()[axis]);
            hi[axis] = std::max(hi[axis], box.GetMax()[axis]);
        }
    }
    minimum = lo;
    maximum = hi;
    return true;
}

bool SceneManager::GetSelectionBounds(QVector3D& minimum, QVector3D& maximum) const {
    return GetObjectsBounds(GetSelectedObjects(true), minimum, maximum);
}

BoundingBox SceneManager::GetModelsBoundingBox() const {
    // Stays empty when no registered object is visible.
    BoundingBox box;
    QVector3D lo, hi;
    if (GetObjectsBounds(GetModelObjects(true), lo, hi)) {
        box.Expand(lo);
        box.Expand(hi);
    }
    return box;
}

void SceneManager::SetHeightLimit(float heightMm) {
    heightLimit_ = heightMm;
    // From here on InitScene keeps this limit instead of taking the platform height.
    heightLimitSet_ = true;
    plateShapes_->SetHeightLimit(heightMm);
    UpdateGumball();
    CheckBoundary();
}

// Flags visible models against the platform's width and depth and the current height limit. Hidden
// ones keep the flag they had, and a model with an empty box counts as inside.
void SceneManager::CheckBoundary() {
    const SceneSetting* setting = SceneSetting::Instance();
    const QVector3D lo(0.0f, 0.0f, 0.0f);
    const QVector3D hi(float(setting->PlatformWidth()), float(setting->PlatformDepth()),
                       heightLimit_);
    for (const QString& id : ObjectIdList::Ids(ModelDataRegistry())) {
        ObjectBase* object = objects_.FindById(id);
        if (!object || !object->IsVisible()) continue;
        auto* model = static_cast<ModelObject*>(object);
        const BoundingBox box = model->GetBoundingBox();
        bool outside = false;
        for (int axis = 0; axis < 3 && !box.IsEmpty(); ++axis) {
            // Written as negated comparisons so that a NaN coordinate counts as outside. With a
            // width of 200 and the tolerance of 0.01, a minimum of -0.005 still passes, while a
            // maximum of 200.02 does not.
            if (!(box.GetMin()[axis] + kBoundaryTolerance > lo[axis]) ||
                !(box.GetMax()[axis] < hi[axis] + kBoundaryTolerance)) {
                outside = true;
            }
        }
        model->SetOutOfBoundary(outside);
    }
}

// Relies on the flags CheckBoundary set, so that check must have run since the last change to a
// model or to the height limit. The type test keeps out floor blocks, which share the registry.
QList<ModelPastPlate> SceneManager::ModelsPastPlate() const {
    const SceneSetting* setting = SceneSetting::Instance();
    const QVector3D volume(float(setting->PlatformWidth()), float(setting->PlatformDepth()),
                           heightLimit_);
    QList<ModelPastPlate> past;
    for (const ModelData* data : ObjectIdList::Objects(ModelDataRegistry())) {
        const ModelObject* model = data ? data->GetModel() : nullptr;
        if (!model || !model->IsVisible() || model->GetType() != OBJECTTYPE::MODEL ||
            !model->IsOutOfBoundary())
            continue;
        const MeshData* mesh = data->GetMesh();
        past.append({model->GetId(), ModelName(mesh ? mesh->Name() : QString()),
                     ReachPastVolume(model->GetBoundingBox(), volume)});
    }
    return past;
}

int SceneManager::Ask(const QString& title, const QString& subtitle, const QString& message,
                      const QString& yesText, const QString& noText) {
    UserAsker::Question question;
    question.title = title;
    question.subtitle = subtitle;
    question.message = message;
    question.buttons = UserAsker::YES | UserAsker::NO;
    question.yesText = yesText;
    question.noText = noText;
    return UserAsker::AskThrough(asker_, question);
}

void SceneManager::ScaleSelection(const QVector3D& factors) {
    for (ModelObject* model : GetSelectedObjects(true)) {
        const BoundingBox box = model->GetBoundingBox();
        // Measured before scaling, which can move the lowest point. A model that stood on the
        // plate within 0.001 mm is landed again; one that floated or reached below is left where
        // scaling puts it.
        const bool onBase = !box.IsEmpty() && std::abs(box.GetMin().z()) <= 0.001f;
        model->SetScale(factors);
        if (onBase) model->LandToBase();
    }
    UpdateGumball();
    CheckBoundary();
}

void SceneManager::CheckImportedSize() {
    const SceneSetting* setting = SceneSetting::Instance();
    const double px = setting->PlatformWidth(), py = setting->PlatformDepth(),
                 pz = setting->PlatformHeight();
    // The loop runs over its own copy of the selection, so the deselecting and reselecting inside
    // it does not disturb the iteration.
    for (ModelObject* model : GetSelectedObjects(true)) {
        const BoundingBox box = model->GetBoundingBox();
        if (box.IsEmpty()) continue;
        const double sx = box.SizeX(), sy = box.SizeY(), sz = box.SizeZ();
        if (sx > px || sy > py || sz > pz) {
            // The smallest ratio makes the longest overhang fit. A model of 400 x 100 x 100 on a
            // platform of 200 x 150 x 180 has the ratios 0.5, 1.5 and 1.8, so 50.0 % is offered. A
            // side of 0 gives infinity, which does not win. The negated test below also refuses a
            // NaN.
            const double f = std::min({py / sy, px / sx, pz / sz});
            // A model so large that no scale the box can show fits it (its
            // sizes not finite, or 0.0 % of it) is offered nothing, as an
            // empty box is not.
            if (!std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(sz) ||
                !(f * 100.0 >= 0.05)) {
                qWarning().noquote()
                    << QStringLiteral("No scale offered for a model of %1 x %2 x %3 mm.")
                           .arg(sx, 0, 'g', 6)
                           .arg(sy, 0, 'g', 6)
                           .arg(sz, 0, 'g', 6);
                continue;
            }
            const QString percent = FieldText(f * 100.0, 1) + QLatin1Char('%');
            if (Ask(Text("W_OBJ_IS_TOO_LARGE"), QString(), Text("M_OBJ_IS_TOO_LARGE") + percent,
                    Text("B_YES"), Text("B_NO")) == UserAsker::YES) {
                // ScaleSelection works on whatever is selected, so the selection is narrowed to
                // this model and restored afterwards. Otherwise the factor would reach the other
                // imports as well.
                const QList<ModelObject*> others = GetSelectedObjects(true);
                ClearSelectionExcept(model);
                ScaleSelection(QVector3D(float(f), float(f), float(f)));
                RestoreSelection(others);
                model->SetUnitFactor(f);
                // Scaled about its centre where the import left it (beside
                // the plate when it was too large for a spot on it).
                PlaceOnPlatform(model);
            }
            emit signalUpdateInformation();
        } else if (std::max({sx, sy, sz}) < kTooSmallMm) {
            // The same figures are shown as millimetres and as inches, since the question is which
            // unit the file meant. A side of 0.5 becomes 12.7 mm when the user chooses inches.
            const QString a = FieldText(sx, 3), b = FieldText(sy, 3), c = FieldText(sz, 3);
            const QString pattern = QStringLiteral(" %1 X %2 X %3 (%4)");
            const QString message = Text("M_OBJ_ORI_SIZE") + pattern.arg(a, b, c, Text("L_MM")) +
                                    QStringLiteral("\r\n") + Text("M_INCH_SIZE") +
                                    pattern.arg(a, b, c, Text("L_INCH"));
            if (Ask(Text("W_OBJ_IS_TOO_SMALL"), Text("M_OBJ_SCALE_YES_NO"), message,
                    Text("B_IMPORT_INCH"), Text("B_NO")) == UserAsker::YES) {
                const QList<ModelObject*> others = GetSelectedObjects(true);
                ClearSelectionExcept(model);
                ScaleSelection(QVector3D(25.4f, 25.4f, 25.4f));
                RestoreSelection(others);
                model->SetUnitFactor(25.4);
                // Grown about its centre, it would cover its neighbours.
                PlaceOnPlatform(model);
            }
            emit signalUpdateInformation();
        }
    }
    // Needed even when no question was asked or accepted, because the loop may also have moved and
    // rescaled models.
    UpdateGumball();
    CheckBoundary();
}

void SceneManager::ClearSelectionExcept(ModelObject* keep) {
    for (ModelObject* model : GetSelectedObjects(true)) {
        if (model != keep) model->SetSelected(false);
    }
}

// Works on pointers taken earlier, so none of these models may be deleted between taking the list
// and restoring it.
void SceneManager::RestoreSelection(const QList<ModelObject*>& models) {
    for (ModelObject* model : models) model->SetSelected(true);
}

// Visible floor blocks and previews count as content, while a plate whose models are all hidden is
// announced as empty.
void SceneManager::CheckPlatformEmpty() {
    if (GetVisibleObjects().isEmpty()) emit signalPlatformEmpty();
}

void SceneManager::UpdateChecks() {
    UpdateGumball();
    CheckBoundary();
}
