/*
 * Turns placed support points into supports as a run that spans the event loop. Generate takes the
 * hidden flag off hidden supports and starts a worker task; the task's blocking signals come back
 * through the OnGet slots, which file objects and meshes through the mark structure.
 * OnTaskFinished then records the result as one undo step or, after a cancel, discards the ids in
 * made_ and hides the earlier supports again. A point waiting for generation is a symbol with
 * visible off and hidden on, while snapshot_ holds the points that comparisons and undo steps
 * start from.
 */
#include "Controller/Support/SupportManual.h"

#include <QDebug>

#include <cmath>

#include "Controller/Model/SceneFunctions.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportBuilder.h"
#include "Controller/Support/SupportManualTask.h"
#include "Controller/Support/SupportModeHelpers.h"
#include "Controller/Support/SupportStructures.h"
#include "Controller/UndoRedo/SceneCommands.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/MeshData.h"

using namespace supportmode;

namespace {

// These kinds are restored by AddSupports as supports whose meshes are regenerated together. Kind
// 2 is judged there by its contact size, and 15, 16 and 18 have their own pass because they share
// a mesh.
bool IsUserElement(int kind) {
    return (kind >= 3 && kind <= 7) || kind == 19;
}

}  // namespace

SupportManual* SupportManual::Instance() {
    static SupportManual* instance = new SupportManual();
    return instance;
}

SupportManual::SupportManual() : mark_(new SupportMarkStructure(this)) {
    // The mark structure's signals are passed on as the mode's own, so a listener connects to the
    // mode alone.
    connect(mark_, &SupportStrucutreBase::signalAddObject, this, &SupportManual::OnAddObject);
    connect(mark_, &SupportStrucutreBase::signalModelStatusIsNormal, this,
            &SupportManual::OnModelStatusIsNormal);
}

bool SupportManual::Generate(const QString& modelId) {
    // Tested before a member changes, so a refused call leaves the ids and lists of the running
    // generation as they are.
    if (generating_) {
        qWarning().noquote() << "SupportManual: a generation runs; refused for" << modelId;
        return false;
    }
    modelId_ = modelId;
    SupportData* data = FindSupportData(modelId);
    // Leaving here means generating_ was not set, so no signalGenerateFinished follows a false
    // return.
    if (!data) return false;
    QList<SupportObject*> unhidden;
    for (SupportObject* support : data->GetSupportObjects(USER)) {
        if (!support->IsHidden()) continue;
        support->SetHidden(false);
        unhidden.append(support);
    }
    int placed = 0;
    // A point still visible is under edit and does not count; it must have been put aside, visible
    // off and hidden on, before the call.
    for (SymbolObject* symbol : data->GetSymbolObjects(USER)) {
        if (!symbol->IsVisible() && symbol->IsHidden()) ++placed;
    }
    // Kept apart from modelId_, which EnterMode and AddSupports may change while the run goes on;
    // the end of the run must still find its own model.
    runModelId_ = modelId;
    canceled_ = false;
    generating_ = true;
    // Without points there is nothing to build, but the unhidden supports still make an undo step.
    // The end is posted to the event loop, so the caller gets its true before
    // signalGenerateFinished arrives.
    if (placed == 0) {
        emit signalGeneratePercentage(100);
        Record(unhidden, {}, {});
        EndRunLater(true);
        return true;
    }
    // Supports can be deleted while the event loop runs, so they are held as QPointers and read
    // back through Alive when the task has finished.
    unhidden_ = Guard(unhidden);
    mappingId_ = CreateUuidString();
    made_.clear();
    // The last run's task has finished: its end was handled.
    auto* task = new SupportManualTask(modelId);
    // The new task is constructed first and is already the current one. The old task's destructor
    // clears the current pointer only if it still names the old task, so this order keeps the new
    // one registered.
    delete task_;
    task_ = task;
    // Blocking, because the slot writes the new id into a reference on the worker's side and the
    // mesh pointer must stay valid until the slot returns. The GUI thread must therefore not wait
    // for the task while it is emitting, or both would stand still.
    connect(task_, &GenerateTaskBase::signalGenSupportObjectTask, this,
            &SupportManual::OnGetSupportObject, Qt::BlockingQueuedConnection);
    connect(task_, &GenerateTaskBase::signalGenSupportMeshTask, this,
            &SupportManual::OnGetSupportMesh, Qt::BlockingQueuedConnection);
    // Instance returns the task just constructed, since its constructor registered it as the
    // current one; the id plays no part here.
    connect(SupportManualTask::Instance(modelId), &GenerateTaskBase::signalGenPercentageTask, this,
            &SupportManual::OnGetPercentage, Qt::BlockingQueuedConnection);
    connect(task_, &QThread::finished, this, &SupportManual::OnTaskFinished, Qt::QueuedConnection);
    task_->start(QThread::InheritPriority);
    return true;
}

void SupportManual::OnTaskFinished() {
    // Drops a finished signal that does not come from the task of the present run.
    if (!generating_ || sender() != task_) return;
    const QString modelId = runModelId_;
    const QList<SupportObject*> unhidden = Alive(unhidden_);
    unhidden_.clear();
    SupportData* data = FindSupportData(modelId);
    // A cancel that arrives after the last mesh was handed over still counts: the flag is read
    // here, not in the worker.
    if (canceled_ || !data) {
        // What the run had handed over goes again.
        DiscardObjects(modelId, made_);
        made_.clear();
        // OnGetPercentage drops reports once a stop is requested, so the closing 100 has to come
        // from here.
        emit signalGeneratePercentage(100);
        canceled_ = false;
        for (SupportObject* support : unhidden) support->SetHidden(true);
        EndRun(false);
        return;
    }
    QList<SupportObject*> created;
    QList<SymbolObject*> used;
    // Goes through the whole user group, so supports from earlier runs that are visible take the
    // new mapping id too and belong to the recorded set.
    for (SupportObject* support : data->GetSupportObjects(USER)) {
        if (!support->IsVisible()) continue;
        support->SetMappingId(mappingId_);
        created.append(support);
    }
    for (SymbolObject* symbol : data->GetSymbolObjects(USER)) {
        if (!symbol->IsHidden()) continue;
        symbol->AddMappingId(mappingId_);
        used.append(symbol);
    }
    Record(unhidden, created, used);
    EndRun(true);
}

void SupportManual::Record(const QList<SupportObject*>& unhidden,
                           const QList<SupportObject*>& created, const QList<SymbolObject*>& used) {
    SupportData* data = FindSupportData(runModelId_);
    if (!data) return;
    // A snapshot symbol the user removed since is no part of the set before:
    // the removal's own step may delete it once the symbol-edit stack goes.
    made_.clear();
    // The state before this step is the set of points the previous step or EnterMode left, less
    // those removed since. Storing used as the snapshot below makes this step's result the next
    // one's starting point.
    const QList<SymbolObject*> before = StillPlaced(snapshot_, data, USER);
    auto* generate = new GenerateCommand(runModelId_, unhidden, before, created, used);
    // A removed point stays without the flag on both sides of the step.
    generate->SetSymbolGroup(data->GetSymbolObjects(USER));
    UndoManager::Instance()->AddCommand(generate, false);
    snapshot_ = used;
}

void SupportManual::Cancel() {
    // A cancel without a running generation would fail the next one.
    if (!generating_ || !task_) return;
    // Nothing is taken back here: the worker sees the stop request at its next check, and
    // OnTaskFinished cleans up once the thread has ended.
    canceled_ = true;
    task_->Stop();
}

bool SupportManual::Stopping() const {
    return generating_ && task_ && task_->IsStopRequested();
}

// Compares by position, after the sizes are known to match so that the index fits both lists. With
// a snapshot of a, b, the placed points b, a count as a change.
bool SupportManual::HasSymbolChanges(const QString& modelId) const {
    const QList<SymbolObject*> placed = VisibleSymbols(FindSupportData(modelId), USER);
    if (placed.size() != snapshot_.size()) return true;
    for (int i = 0; i < placed.size(); ++i) {
        if (placed[i] != snapshot_[i]) return true;
    }
    return false;
}

void SupportManual::RevertSymbols(SupportMode kind, const QString& modelId, bool show) {
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    const QList<SymbolObject*> symbols = data->GetSymbolObjects(kind);
    for (SymbolObject* symbol : symbols) {
        // A point added since the snapshot loses both flags, so it is neither shown nor taken for
        // generation, but the object stays in its group.
        if (!snapshot_.contains(symbol)) {
            symbol->SetVisible(false);
            symbol->SetHidden(false);
            continue;
        }
        // A snapshot point with neither flag was removed since; it is first put aside so the next
        // step can treat it like the others. With show set it goes from off/off to hidden, then to
        // visible.
        if (!symbol->IsVisible() && !symbol->IsHidden()) symbol->SetHidden(true);
        if (show) {
            if (symbol->IsHidden()) {
                symbol->SetVisible(true);
                symbol->SetHidden(false);
            }
        } else if (symbol->IsVisible()) {
            symbol->SetHidden(true);
            symbol->SetVisible(false);
        }
    }
    if (!symbols.isEmpty()) UpdateModelBox(modelId);
}

void SupportManual::AddSupports(const QString& modelId, const QList<Support_VXS>& records) {
    modelId_ = modelId;
    const QString mappingId = CreateUuidString();
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    const auto mapSupport = [&](const QString& id) {
        SupportObject* support = nullptr;
        if (!id.isEmpty() && data->FindSupportObject(id, support)) support->SetMappingId(mappingId);
    };
    for (const Support_VXS& stored : records) {
        // A kind 2 record with a size of 0.5 becomes a point here, while one of 0 is left to the
        // support pass below. NaN needs its own test because it compares unequal to 0; it also
        // fails the later test, so such a record is restored by neither pass.
        if (stored.kind != 2 || stored.contactSize == 0.0 || std::isnan(stored.contactSize)) {
            continue;
        }
        Support_VXS record;
        SupportBuilder::CopyRecordTransposed(&record, &stored);
        const QString id = mark_->AddUserSymbolWithMesh(modelId, QVector3D(0, 0, -1), record);
        SymbolObject* symbol = nullptr;
        if (!id.isEmpty() && data->FindSymbolObject(id, symbol)) symbol->AddMappingId(mappingId);
    }
    bool anySupport = false;
    for (const Support_VXS& stored : records) {
        if (!IsUserElement(stored.kind) && !(stored.kind == 2 && stored.contactSize < 0.001)) {
            continue;
        }
        Support_VXS record;
        SupportBuilder::CopyRecordTransposed(&record, &stored);
        mapSupport(mark_->AddUserSupport(modelId, record));
        anySupport = true;
    }
    // Runs once after the loop, when the supports are filed and can be found by id; the callback
    // attaches each mesh it is given.
    if (anySupport) {
        SupportBuilder().RegenerateMeshes(
            modelId, 2, 0, USER,
            [&](const QString& id, const QVector<float>& mesh) {
                mark_->AddSupportMesh(modelId, id, &mesh);
            },
            nullptr);
    }
    // One mesh serves the supports of a kind. Of three records of kind 15, the first builds the
    // mesh and the other two attach the same record, each with a reference of its own.
    for (int kind : {15, 16, 18}) {
        MeshData* shared = nullptr;
        for (const Support_VXS& stored : records) {
            if (stored.kind != kind) continue;
            Support_VXS record;
            SupportBuilder::CopyRecordTransposed(&record, &stored);
            const QString id = mark_->AddUserSupport(modelId, record);
            mapSupport(id);
            if (id.isEmpty()) continue;
            if (shared) {
                data->AttachMesh(id, shared->AddRef());
                continue;
            }
            QVector<float>* mesh = SupportBuilder().BuildBasicMesh(kind);
            if (mesh) mark_->AddSupportMesh(modelId, id, mesh);
            // AddSupportMesh leaves the vector to its caller, so it is freed here; deleting null
            // is harmless.
            delete mesh;
            SupportObject* support = nullptr;
            if (data->FindSupportObject(id, support)) {
                // Looks the record up by the support's key instead of keeping the vector, since
                // AddSupportMesh may have attached an already filed record with the same corners.
                data->FindSupportMesh(support->GetMeshKey(), shared);
            }
        }
    }
}

void SupportManual::MouseMove(const QString& modelId, const QVector3D& point,
                              const QVector3D& normal, const QString& hitId) {
    mark_->MouseMove(modelId, point, normal, hitId);
    emit signalGeneratePercentage(100);
}

void SupportManual::MousePress(const QString& modelId, const QVector3D& point,
                               const QVector3D& normal, const QString& hitId) {
    mark_->MousePress(modelId, point, normal, hitId);
    emit signalGeneratePercentage(100);
}

void SupportManual::ClearPickedSymbol() {
    mark_->ClearEditingObject();
}

void SupportManual::EnterMode(const QString& modelId) {
    snapshot_.clear();
    modelId_ = modelId;
    // The points visible on entry are the baseline for HasSymbolChanges, RevertSymbols and the
    // first recorded step.
    snapshot_ = VisibleSymbols(FindSupportData(modelId), USER);
}

void SupportManual::OnGetSupportObject(QString modelId, Support_VXS record, QString& objectId) {
    if (Stopping()) return;
    objectId = mark_->AddUserSupport(modelId, record);
    // OnTaskFinished needs these ids to discard a cancelled run.
    made_.append(objectId);
}

void SupportManual::OnGetSupportMesh(QString modelId, QString objectId, QVector<float>* mesh) {
    if (Stopping()) return;
    mark_->AddSupportMesh(modelId, objectId, mesh);
}

void SupportManual::OnGetPercentage(float percentage) {
    if (Stopping()) return;
    // Truncates, so 42.9 is reported as 42.
    emit Instance()->signalGeneratePercentage(int(percentage));
}

void SupportManual::OnAddObject(ModelObject* object) {
    emit signalAddObject(object);
}

void SupportManual::OnModelStatusIsNormal() {
    emit signalModelStatusIsNormal();
}
