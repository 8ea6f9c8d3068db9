// Editing operations of the scene manager: the three-phase transforms, land,
// resets, face to base, copy and paste, delete, undo and redo, and the
// supports that follow their model.
#include <QDebug>
#include <QtMath>

#include <algorithm>
#include <cmath>

#include "Common/EnumText.h"
#include "Common/FloatHelper.h"
#include "Common/WaitCursor.h"
#include "Controller/Model/DrawImplementor.h"
#include "Controller/Model/GumballHolder.h"
#include "Controller/Model/ModelObject.h"
#include "Controller/Model/ObjectFactory.h"
#include "Controller/Model/SceneFunctions.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Scene/PlatformPlacer.h"
#include "Controller/Scene/RectanglePacker.h"
#include "Controller/Scene/SceneHelpers.h"
#include "Controller/Scene/SceneManager.h"

#include "Controller/Scene/SceneSetting.h"
#include "Controller/Support/SupportControl.h"
#include "Controller/Support/SupportData.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/MeshData.h"
#include "Engine/Model/ModelData.h"
#include "JovFile/AutoRotate.h"
#include "Jovvxn/PrintPrivewer.h"

namespace {
QString Number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

SupportData* FindSupports(const QString& modelId) {
    return ObjectIdList::Find(SupportDataRegistry(), modelId);
}

constexpr int kSupportGroups[3] = {USER, CONE, TREE};
}  // namespace

void SceneManager::SaveModelStates(const QList<ModelObject*>& models) {
    for (const ModelObject* model : models) {
        savedStates_.insert(model->GetId(), ModelMatrixState::Of(*model));
    }
}

void SceneManager::ReleaseStep(const QString& text) {
    if (savedStates_.isEmpty()) return;
    auto* command = new MatrixChangedCommand(GetSelectedObjects(true), savedStates_);
    command->setText(text);
    UndoManager::Instance()->AddCommand(command, false);
    savedStates_.clear();
    emit signalUpdateInformation();
}

void SceneManager::AfterEdit() {
    UpdateGumball();
    CheckBoundary();
}

void SceneManager::Move(double x, double y, double z, UiAction action) {
    if (action == PRESS) {
        SaveModelStates(GetSelectedObjects(true));
    } else if (action == MOVING) {
        const SceneSetting* setting = SceneSetting::Instance();
        const MoveBoundary boundary(
            QVector3D(float(setting->PlatformWidth()), float(setting->PlatformDepth()),
                      float(setting->PlatformHeight())),
            QVector3D(kMoveMargin, kMoveMargin, 0.0f));
        for (ModelObject* model : GetSelectedObjects(true)) {
            const BoundingBox box = model->GetBoundingBox();
            const float dx = boundary.ClampDeltaX(float(x), box.GetMin().x(), box.GetMax().x());
            const float dy = boundary.ClampDeltaY(float(y), box.GetMin().y(), box.GetMax().y());
            const QVector3D offset(dx, dy, float(z));
            model->Translate(offset);
            if (IsNearlyEqual(0.0f, z)) {
                MoveSupports(model->GetId(), offset);
            } else {
                supportControl_->HideSupports(model->GetId());
            }
        }
    } else if (action == RELEASE) {
        ReleaseStep(QStringLiteral("Move"));
    }
    AfterEdit();
}

void SceneManager::Rotation(double x, double y, double z, UiAction action) {
    qInfo().noquote() << QStringLiteral("to angle (%1, %2, %3, %4)")
                             .arg(Number(x), Number(y), Number(z), UiActionToString(action));
    if (action == PRESS) {
        SaveModelStates(GetSelectedObjects(true));
    } else if (action == MOVING) {
        const bool level = IsNearlyEqual(0.0f, x) && IsNearlyEqual(0.0f, y);
        const QVector3D angles{float(x), float(y), float(z)};
        for (ModelObject* model : GetSelectedObjects(true)) {
            if (!level) supportControl_->HideSupports(model->GetId());
            const BoundingBox box = model->GetBoundingBox();
            const bool onBase = !box.IsEmpty() && IsNearlyEqual(box.GetMin().z(), 0.0f);
            model->RotateByAngles(angles);
            if (onBase) model->LandToBase();
            if (level) RotateSupports(model->GetId(), angles);
            model->UpdateTotalBoundingBox();
        }
    } else if (action == RELEASE) {
        ReleaseStep(QStringLiteral("Rotate"));
    }
    AfterEdit();
}

void SceneManager::Scale(double x, double y, double z, UiAction action) {
    qInfo().noquote() << QStringLiteral("to size (%1, %2, %3, %4)")
                             .arg(Number(x), Number(y), Number(z), UiActionToString(action));
    if (action == PRESS) {
        SaveModelStates(GetSelectedObjects(true));
    } else if (action == MOVING) {
        // A zero or non-finite factor cannot be undone by a later scale.
        const bool usable = std::isnormal(x) && std::isnormal(y) && std::isnormal(z);
        for (ModelObject* model : usable ? GetSelectedObjects(true) : QList<ModelObject*>()) {
            supportControl_->HideSupports(model->GetId());
            const BoundingBox box = model->GetBoundingBox();
            const bool onBase = !box.IsEmpty() && IsNearlyEqual(box.GetMin().z(), 0.0f, 0.001f);
            model->SetScale(QVector3D(float(x), float(y), float(z)));
            if (onBase) model->LandToBase();
        }
    } else if (action == RELEASE) {
        ReleaseStep(QStringLiteral("Scale"));
    }
    AfterEdit();
}

void SceneManager::LandToBase() {
    const QList<ModelObject*> selected = GetSelectedObjects(true);
    if (selected.isEmpty()) return;
    selected.first()->LandToBase();
    AfterEdit();
}

void SceneManager::ResetRotation() {
    const QList<ModelObject*> selected = GetSelectedObjects(true);
    const bool rotated = std::any_of(selected.begin(), selected.end(), [](ModelObject* m) {
        return !m->GetBehavior()->GetRotationMatrix().isIdentity();
    });
    if (!rotated) return;
    SaveModelStates(selected);
    for (ModelObject* model : selected) {
        supportControl_->HideSupports(model->GetId());
        model->GetBehavior()->ResetRotation();
        model->UpdateTotalBoundingBox();
        model->LandToBase();
    }
    ReleaseStep(QStringLiteral("Reset Rotate"));
    AfterEdit();
}

void SceneManager::ResetScale() {
    const QList<ModelObject*> selected = GetSelectedObjects(true);
    const bool scaled = std::any_of(selected.begin(), selected.end(), [](ModelObject* m) {
        const QMatrix4x4 matrix = m->GetMatrix();
        return !qFuzzyCompare(matrix, RemoveScaleFromMatrix(matrix));
    });
    if (!scaled) return;
    SaveModelStates(selected);
    for (ModelObject* model : selected) {
        supportControl_->HideSupports(model->GetId());
        model->GetBehavior()->ResetScale();
        model->UpdateTotalBoundingBox();
        model->LandToBase();
    }
    ReleaseStep(QStringLiteral("Reset Scale"));
    AfterEdit();
}

void SceneManager::FaceToBase(ModelObject* m) {
    if (!m) return;
    SaveModelStates(GetSelectedObjects(true));
    supportControl_->HideSupports(m->GetId());
    const QVector3D down(0.0f, 0.0f, -1.0f);
    const QVector3D direction = arrow_->GetDirection();
    const float length = direction.length();
    if (!(length > 0.0f)) return;
    const QVector3D n = direction / length;
    QVector3D axis = QVector3D::crossProduct(down, n);
    const double cosine = std::clamp(double(QVector3D::dotProduct(down, n)), -1.0, 1.0);
    // Whole degrees, float noise absorbed: a face 135 degrees from down
    // turns by 135, not 134.
    int angle = int(std::acos(cosine) * 180.0 / M_PI + 1e-3);
    // Nearly along the vertical the axis is too short to turn about: a face
    // up turns half round about x, a face down stays.
    if (axis.lengthSquared() < 1e-10f) {
        if (cosine > 0.0) return;
        axis = QVector3D(1.0f, 0.0f, 0.0f);
        angle = 180;
    }
    QMatrix4x4 rotation;
    rotation.rotate(float(-angle), axis);
    m->GetBehavior()->ApplyRotation(rotation);
    m->UpdateTotalBoundingBox();
    m->LandToBase();
    AfterEdit();
    ReleaseStep(QStringLiteral("Facetobase"));
}

void SceneManager::FaceSelectionToBase() {
    for (ModelObject* model : GetSelectedObjects(true)) FaceToBase(model);
}

void SceneManager::SetArrowMode(bool on) {
    arrow_->SetVisible(on);
    gumball_->SetVisible(!on && !GetSelectedIds().isEmpty());
}

QVector3D SceneManager::ArrowDirection() const {
    return arrow_->GetDirection();
}

void SceneManager::PointArrowAlong(const QVector3D& position, const QVector3D& normal) {
    arrow_->PointAlong(position, normal);
}

void SceneManager::AutoPosition() {
    QList<ModelObject*> objects;
    for (ModelObject* object : GetVisibleObjects()) {
        if (object->GetType() != OBJECTTYPE::FLOOR) objects.append(object);
    }
    if (objects.size() < 2) return;
    SaveModelStates(objects);
    const SceneSetting* setting = SceneSetting::Instance();
    const PlatformPlacer placer;
    // Whole millimetres: a footprint is the box and the placer's gap rounded
    // up, and the bin is the plate and one gap, so that neighbours keep at
    // least the gap, a model as large as the plate is still packed, and the
    // centred block (half a gap at each outer side) lies on the plate. The
    // tolerance absorbs float noise in sizes made to fit exactly.
    constexpr double kTolerance = 0.001;
    const double gap = placer.GetGap();
    auto wholeUp = [](double size) { return std::max(int(std::ceil(size - kTolerance)), 0); };
    auto footprintOf = [&](double size) { return size > 0.0 ? wholeUp(size + gap) : 0; };
    const int maxWidth = int(std::floor(setting->PlatformWidth() + gap + kTolerance));
    const int maxDepth = int(std::floor(setting->PlatformDepth() + gap + kTolerance));
    RectanglePacker packer;
    packer.Init(1, 1);
    QList<ModelObject*> refused;
    for (ModelObject* object : objects) {
        const BoundingBox box = object->GetBoundingBox();
        PackedRect footprint;
        footprint.width = footprintOf(box.SizeX());
        footprint.height = footprintOf(box.SizeY());
        footprint.name = object->GetId();
        if (packer.InsertGrowing(footprint, maxWidth, maxDepth)) continue;
        // Parked beside the plate on its own for now.
        const QPointF spot = placer.PlaceOffPlatform(object);
        const QVector3D centre = object->GetWorldCenter();
        object->Translate(QVector3D(float(spot.x()) - centre.x(), float(spot.y()) - centre.y(),
                                    -box.GetMin().z()));
        refused.append(object);
    }
    auto find = [&](const QString& id) -> ModelObject* {
        for (ModelObject* object : objects) {
            if (object->GetId() == id) return object;
        }
        return nullptr;
    };
    BoundingBox group;
    for (const PackedRect& r : packer.UsedRects()) {
        group.Expand(QVector3D(float(r.x + r.width), float(r.y + r.height), 0.0f));
        ModelObject* object = find(r.name);
        if (!object) continue;
        // The rectangle is the box's footprint: the box centre goes on its
        // middle, not the model's centre, which a turned model need not have
        // there.
        const QVector3D centre = object->GetBoundingBox().GetCenter();
        object->Translate(QVector3D(float(r.x + r.width * 0.5) - centre.x(),
                                    float(r.y + r.height * 0.5) - centre.y(), 0.0f));
    }
    if (!group.IsEmpty()) {
        const QVector3D shift(float(setting->PlatformWidth()) * 0.5f - group.GetMax().x() * 0.5f,
                              float(setting->PlatformDepth()) * 0.5f - group.GetMax().y() * 0.5f,
                              0.0f);
        for (const PackedRect& r : packer.UsedRects()) {
            if (ModelObject* object = find(r.name)) object->Translate(shift);
        }
    }
    // A model the packer had no corner for may still find room on the plate
    // around the block; only what has none stays beside it.
    for (ModelObject* object : refused) {
        const BoundingBox box = object->GetBoundingBox();
        if (footprintOf(box.SizeX()) > maxWidth || footprintOf(box.SizeY()) > maxDepth) continue;
        const std::optional<QPointF> spot = placer.FindOnPlatform(object);
        if (!spot) continue;
        const QVector3D centre = box.GetCenter();
        object->Translate(
            QVector3D(float(spot->x()) - centre.x(), float(spot->y()) - centre.y(), 0.0f));
    }
    UndoManager::Instance()->AddCommand(new MatrixChangedCommand(objects, savedStates_), false);
    // Recorded: a later release must not record these states again.
    for (const ModelObject* object : objects) savedStates_.remove(object->GetId());
    AfterEdit();
}

void SceneManager::AutoRotate() {
    const WaitCursor cursor;
    for (ModelObject* model : GetSelectedObjects(true)) {
        const OrientationStep step = BeginOrientation(model);
        OrientationJob job = ::AutoRotate::PrepareJob(*model);
        QMatrix4x4 rotation;
        const bool proposed = ::AutoRotate::Propose(job, rotation);
        EndOrientation(model, step, proposed ? &rotation : nullptr);
    }
}

OrientationStep SceneManager::BeginOrientation(ModelObject* model) {
    OrientationStep step;
    const QString id = model->GetId();
    SaveModelStates({model});
    step.before = savedStates_.value(id);
    // Recorded by the orientation itself, or not at all: never later.
    savedStates_.remove(id);
    // The supports the hide below marks hidden, to be unmarked when
    // nothing turns (the restore brings back only their visibility).
    if (SupportData* data = FindSupports(id)) {
        for (SupportObject* support : data->GetAllSupportObjects())
            if (support->IsVisible() && !support->IsHidden()) step.shown.append(support);
    }
    supportControl_->HideSupports(id);
    return step;
}

void SceneManager::EndOrientation(ModelObject* model, const OrientationStep& step,
                                  const QMatrix4x4* rotation) {
    delete autoRotate_;
    autoRotate_ = new ::AutoRotate(this);
    if (!rotation || autoRotate_->Apply(model, step.before, *rotation) != ::AutoRotate::ROTATED) {
        // Nothing turned: the supports come back as they were.
        step.before.RestoreTo(*model);
        for (SupportObject* support : step.shown)
            if (support) support->SetHidden(false);
        model->UpdateTotalBoundingBox();
        UpdateGumball();
        return;
    }
    CheckBoundary();
    // Turned where it stood, it may reach over the plate's edge: it moves
    // the least way back onto the plate when that spot is free, else to a
    // free spot. Too tall a model is no better elsewhere and stays. One
    // that now reaches over a neighbour goes where an imported model
    // would: a free spot, or beside the plate (drawn red) when there is
    // none.
    const bool offPlate = model->IsOutOfBoundary() && ReachesOffPlatform(model->GetBoundingBox());
    if (offPlate || OverlapsNeighbour(model)) {
        if (!offPlate || !ShiftOntoPlatform(model)) PlaceOnPlatform(model);
        CheckBoundary();
        // No record of its own: the "Rotate" record ends where the model now
        // stands, so that redo does not put it back off the plate.
        if (MatrixChangedCommand* rotate = autoRotate_->Recorded()) rotate->RecordAfter();
    }
    UpdateGumball();
}

void SceneManager::PlaceOnPlatform(ModelObject* model) {
    // The spot is the footprint's centre: the box goes there, not the
    // model's centre, which need not be the middle of its box.
    const QPointF spot = PlatformPlacer().PlaceModel(model);
    const BoundingBox box = model->GetBoundingBox();
    if (box.IsEmpty()) return;
    const QVector3D centre = box.GetCenter();
    model->Translate(
        QVector3D(float(spot.x()) - centre.x(), float(spot.y()) - centre.y(), -box.GetMin().z()));
}

bool SceneManager::ReachesOffPlatform(const BoundingBox& box) const {
    if (box.IsEmpty()) return false;
    const QRectF plate = PlatformPlacer::PlatformRect();
    return !(box.GetMin().x() + kBoundaryTolerance > plate.left()) ||
           !(box.GetMin().y() + kBoundaryTolerance > plate.top()) ||
           !(box.GetMax().x() < plate.right() + kBoundaryTolerance) ||
           !(box.GetMax().y() < plate.bottom() + kBoundaryTolerance);
}

bool SceneManager::OverlapsNeighbour(const ModelObject* model) const {
    const QRectF footprint = FootprintOf(model->GetBoundingBox());
    const PlatformPlacer placer;
    for (const QRectF& other : placer.GetObstaclesOnFloor(model->GetId(), model->GetFloorIndex()))
        if (FootprintsOverlap(footprint, other)) return true;
    return false;
}

bool SceneManager::ShiftOntoPlatform(ModelObject* model) {
    const QRectF plate = PlatformPlacer::PlatformRect();
    const QRectF footprint = FootprintOf(model->GetBoundingBox());
    if (footprint.isEmpty()) return false;
    // The least shift per axis that brings the footprint within the plate;
    // one as wide as the plate (within the tolerance) is centred on it.
    auto shift = [](double lo, double hi, double plateLo, double plateHi) {
        if (hi - lo >= plateHi - plateLo) return (plateLo + plateHi - lo - hi) / 2;
        if (lo < plateLo) return plateLo - lo;
        if (hi > plateHi) return plateHi - hi;
        return 0.0;
    };
    if (footprint.width() > plate.width() + kBoundaryTolerance ||
        footprint.height() > plate.height() + kBoundaryTolerance) {
        return false;
    }
    const double dx = shift(footprint.left(), footprint.right(), plate.left(), plate.right());
    const double dy = shift(footprint.top(), footprint.bottom(), plate.top(), plate.bottom());
    const QRectF moved = footprint.translated(dx, dy);
    const PlatformPlacer placer;
    for (const QRectF& other : placer.GetObstaclesOnFloor(model->GetId(), model->GetFloorIndex())) {
        if (FootprintsOverlap(moved, other)) return false;
    }
    model->Translate(QVector3D(float(dx), float(dy), 0.0f));
    return true;
}

void SceneManager::Copy() {
    clipboardIds_.clear();
    for (const ModelObject* model : GetSelectedObjects(true)) clipboardIds_.append(model->GetId());
}

void SceneManager::Paste() {
    if (clipboardIds_.isEmpty()) return;
    QList<ModelObject*> copies;
    for (const QString& id : clipboardIds_) {
        if (!ObjectIdList::Contains(ModelDataRegistry(), id)) continue;
        if (ModelObject* copy = DuplicateModel(id, true)) copies.append(copy);
    }
    AfterEdit();
    if (copies.isEmpty()) return;
    auto* command = new VisibleCommand(copies);
    command->setText(QStringLiteral("Copy"));
    UndoManager::Instance()->AddCommand(command, false);
}

ModelObject* SceneManager::DuplicateModel(const QString& id, bool withSupports) {
    ModelData* data = ObjectIdList::Find(ModelDataRegistry(), id);
    if (!data || !data->GetModel() || data->GetModel()->GetType() != OBJECTTYPE::MODEL) {
        return nullptr;
    }
    ModelObject* m = ObjectFactory::CloneModelObject(data->GetModel());
    if (!m) return nullptr;
    ConnectModelObject(m);
    objects_.Insert(kModelInsertIndex, m);
    const SupportData* source = FindSupports(id);
    SupportData* supports = withSupports && source ? ObjectFactory::CopySupportData(m, source)
                                                   : ObjectFactory::CreateSupportData(m);
    connect(supports, &SupportData::signalDeleteSupportObject, this,
            &SceneManager::OnSupportObjectDelete);
    connect(supports, &SupportData::signalSupportSelected, this, &SceneManager::OnSupportSelected);
    if (withSupports) {
        AddSupportObjects(supports);
        m->UpdateTotalBoundingBox();
    }
    const QPointF spot = PlatformPlacer().PlaceModel(m);
    const BoundingBox box = m->GetBoundingBox();
    const QVector3D centre = box.GetMin() + box.GetHalfSize();
    const QVector3D offset(spot.x() - centre.x(), spot.y() - centre.y(), 0.0f);
    m->Translate(offset);
    MoveSupports(m->GetId(), offset);
    emit signalUpdateInformation();
    SwapGumballToEnd();
    return m;
}

void SceneManager::AddSupportObjects(SupportData* data) {
    if (!data) return;
    for (int group : {int(CONE), int(TREE), int(USER)}) {
        for (SymbolObject* symbol : data->GetSymbolObjects(group)) {
            objects_.Insert(kModelInsertIndex, symbol);
        }
    }
    for (int group : {int(CONE), int(TREE), int(USER)}) {
        for (SupportObject* support : data->GetSupportObjects(group)) {
            objects_.Insert(kModelInsertIndex, support);
        }
    }
}

void SceneManager::Delete() {
    if (supportControl_->GetMode() != NOTSUPPORT) return;
    if (printPrivewer_->IsPreviewing()) {
        // Deleting during the preview drops the preview itself; nothing is
        // recorded.
        printPrivewer_->ExitPreview();
        printPrivewer_->ClearPreviewObjects();
    } else {
        const QList<ModelObject*> selected = GetSelectedObjects(true);
        if (!selected.isEmpty())
            UndoManager::Instance()->AddCommand(new RemoveCommand(selected), false);
    }
    AfterEdit();
    CheckPlatformEmpty();
}

void SceneManager::Undo() {
    if (printPrivewer_->IsPreviewing() || RefusedDuringSupportRun("Undo")) return;
    StepStack(true);
}

void SceneManager::Redo() {
    if (printPrivewer_->IsPreviewing() || RefusedDuringSupportRun("Redo")) return;
    StepStack(false);
}

bool SceneManager::RefusedDuringSupportRun(const char* what) const {
    // A step would change the objects the run hands its results to.
    if (!supportControl_->IsGenerating()) return false;
    qInfo().noquote() << what << "refused while supports are generated.";
    return true;
}

void SceneManager::StepStack(bool back) {
    const SupportMode mode = supportControl_->GetMode();
    const bool supportStack = mode != NOTSUPPORT && mode != AUTO;
    // A main-stack step while other floors are hidden for support editing:
    // the hiding is lifted first and made again after, so that leaving the
    // mode does not bring back what the step hid, nor hide what it showed.
    const bool rehide = !supportStack && supportHide_;
    if (rehide) {
        supportHide_->undo();
        ReleaseSupportHide();
    }
    if (back)
        UndoManager::Instance()->Undo(supportStack);
    else
        UndoManager::Instance()->Redo(supportStack);
    if (rehide) HideOtherFloors();
    AnnounceFloorCount();
    emit signalUpdateInformation();
    AfterEdit();
}

void SceneManager::MoveSupports(const QString& modelId, const QVector3D& offset) {
    SupportData* data = FindSupports(modelId);
    if (!data) return;
    for (int group : kSupportGroups) {
        for (SupportObject* support : data->GetSupportObjects(group)) {
            support->GetBehavior()->Translate(offset);
            support->SyncRecordMatrix();
        }
    }
    for (int group : kSupportGroups) {
        for (SymbolObject* symbol : data->GetSymbolObjects(group)) {
            symbol->GetBehavior()->Translate(offset);
            symbol->SyncRecordMatrix();
        }
    }
}

void SceneManager::RotateSupports(const QString& modelId, const QVector3D& anglesDeg) {
    SupportData* data = FindSupports(modelId);
    if (!data) return;
    for (int group : kSupportGroups) {
        for (SupportObject* support : data->GetSupportObjects(group)) {
            support->GetBehavior()->RotateByAngles(anglesDeg);
            support->SyncRecordMatrix();
        }
    }
    for (int group : kSupportGroups) {
        for (SymbolObject* symbol : data->GetSymbolObjects(group)) {
            symbol->GetBehavior()->RotateByAngles(anglesDeg);
            symbol->SyncRecordMatrix();
        }
    }
}
