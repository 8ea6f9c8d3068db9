/*
 * Runs automatic support generation for one model at a time and turns its outcome into one undo
 * step or a restored scene. Generate puts the old supports aside, starts a task in its own thread
 * and returns; the task's signals then call the slots here in the GUI thread, which make the
 * objects and note their ids. OnTaskFinished closes each run and either records or rolls back, so
 * what Generate stores must stay untouched until then.
 */
#include "Controller/Support/SupportAuto.h"

#include <QDebug>

#include "Controller/Model/ModelObject.h"
#include "Controller/Model/SupportObject.h"
#include "Controller/Model/SymbolObject.h"
#include "Controller/Support/SupportAutoTask.h"
#include "Controller/Support/SupportModeHelpers.h"
#include "Controller/Support/SupportStructures.h"
#include "Controller/UndoRedo/SceneCommands.h"
#include "Controller/UndoRedo/UndoManager.h"
#include "Engine/Model/Behavior.h"
#include "Engine/Model/ModelData.h"

using namespace supportmode;

namespace {
ModelObject* ModelOf(const QString& modelId) {
    const ModelData* data = ObjectIdList::Find(ModelDataRegistry(), modelId);
    return data ? data->GetModel() : nullptr;
}
}  // namespace

SupportAuto* SupportAuto::Instance() {
    // Made on first use and never deleted, so its connections last as long as the program.
    static SupportAuto* instance = new SupportAuto();
    return instance;
}

SupportAuto::SupportAuto() : mark_(new SupportMarkStructure(this)) {
    connect(mark_, &SupportStrucutreBase::signalAddObject, this, &SupportAuto::OnAddObject);
}

bool SupportAuto::Generate(const QString& modelId) {
    // The lists and positions below describe a single run, so a second one is refused before
    // anything is changed.
    if (generating_) {
        qWarning().noquote() << "SupportAuto: a generation runs; refused for" << modelId;
        return false;
    }
    modelId_ = modelId;
    SupportData* data = FindSupportData(modelId);
    if (!data) return false;
    // The points of the set before the run: the step gives exactly these
    // back when it is undone.
    QList<SymbolObject*> released;
    for (SymbolObject* symbol : data->GetSymbolObjects(AUTO)) {
        // Only symbols that really change are listed, so a cancel hides exactly these again.
        if (!symbol->IsHidden()) continue;
        symbol->SetHidden(false);
        released.append(symbol);
    }
    const QList<SupportObject*> old = VisibleSupports(data, AUTO);
    // The old supports are hidden, not deleted, because both a cancel and an undo have to show
    // them again.
    for (SupportObject* support : old) support->SetVisible(false);
    // The event loop goes on during the run and objects may be deleted meanwhile. The guarded
    // pointers then turn null instead of dangling.
    released_ = Guard(released);
    old_ = Guard(old);

    made_.clear();
    foundPoints_ = 0;
    unsupportedPoints_ = 0;
    // Constructing the task may lift the model; the lift belongs to the run.
    ModelObject* model = ModelOf(modelId);
    model_ = model;
    placed_ = model ? model->GetBehavior()->GetPosition() : QVector3D();
    // The last run's task has finished: its end was handled.
    auto* task = new SupportAutoTask(modelId);
    // The new task is constructed before the old one goes. By then it has made itself the current
    // task, and the old one's destructor leaves that entry alone.
    delete task_;
    task_ = task;
    lifted_ = model ? model->GetBehavior()->GetPosition() : QVector3D();
    // The slots write ids through a reference into the worker's own list, so the worker has to
    // wait for them. Connecting the batch signals also makes the task use its batch path, and this
    // must be done before the start.
    connect(task_, &GenerateTaskBase::signalGenSymbolObjectsTask, this,
            &SupportAuto::OnGetSymbolObjects, Qt::BlockingQueuedConnection);
    connect(task_, &GenerateTaskBase::signalGenSupportObjectsTask, this,
            &SupportAuto::OnGetSupportObjects, Qt::BlockingQueuedConnection);
    connect(task_, &GenerateTaskBase::signalGenPercentageTask, this, &SupportAuto::OnGetPercentage,
            Qt::BlockingQueuedConnection);
    connect(task_, &QThread::finished, this, &SupportAuto::OnTaskFinished, Qt::QueuedConnection);
    // Kept apart from modelId_, which EnterMode can change while the run goes on.
    runModelId_ = modelId;
    canceled_ = false;
    generating_ = true;
    task_->start(QThread::InheritPriority);
    return true;
}

void SupportAuto::OnTaskFinished() {
    // The finish arrives queued, so one from a task that is no longer the current one is ignored.
    if (!generating_ || sender() != task_) return;
    const QString modelId = runModelId_;
    ModelObject* model = model_.data();
    const QList<SupportObject*> old = Alive(old_);
    const QList<SymbolObject*> released = Alive(released_);
    old_.clear();
    released_.clear();
    model_.clear();
    SupportData* data = FindSupportData(modelId);
    // A run whose support data has gone is treated like a cancelled one, as there is nothing left
    // to record on. canceled_ counts even if the task had finished its work before it saw the
    // stop.
    if (canceled_ || !data) {
        // A cancelled run leaves the scene as it found it, also when it had
        // begun to hand its objects over.
        canceled_ = false;
        DiscardObjects(modelId, made_);
        made_.clear();
        for (SupportObject* support : old) support->SetVisible(true);
        for (SymbolObject* symbol : released) symbol->SetHidden(true);
        if (model && lifted_ != placed_) model->GetBehavior()->SetPosition(placed_);
        UpdateModelBox(modelId);
        EndRun(false);
        return;
    }
    made_.clear();
    foundPoints_ = task_->GetFoundPoints();
    unsupportedPoints_ = task_->GetUnsupportedPoints();
    auto* group = new MultiCommand();
    group->setText(QString::fromLatin1(UndoManager::kGenerateText));
    // Generate hid the previous supports, so the visible ones now count as those the run created.
    const QList<SupportObject*> created = VisibleSupports(data, AUTO);
    // The list is taken before the loop, which changes the very visibility the symbols are chosen
    // by.
    const QList<SymbolObject*> points = VisibleSymbols(data, AUTO);
    for (SymbolObject* symbol : points) symbol->SetVisible(false);
    auto* generate = new GenerateCommand(modelId, old, released, created, points);
    generate->SetSymbolGroup(data->GetSymbolObjects(AUTO));
    group->AddCommand(generate);
    // The task's constructor has already lifted the model. The command only records that move, in
    // the same group as the supports, so that one undo takes back both.
    if (model && lifted_ != placed_)
        group->AddCommand(new ModelPositionCommand(model, placed_, lifted_));
    UndoManager::Instance()->AddCommand(group, false);
    EndRun(true);
}

void SupportAuto::Cancel() {
    // A cancel without a running generation would fail the next one.
    if (!generating_ || !task_) return;
    // The flag decides how the run ends and Stop makes the worker end early. generating_ stays
    // true until OnTaskFinished, so a new run is refused until the scene is restored.
    canceled_ = true;
    task_->Stop();
}

// A call queued before the stop can still be delivered after it, so the slots ask here before they
// touch the scene.
bool SupportAuto::Stopping() const {
    return generating_ && task_ && task_->IsStopRequested();
}

void SupportAuto::AddSupports(const QString&, const QList<Support_VXS>&) {}

void SupportAuto::EnterMode(const QString& modelId) {
    snapshot_.clear();
    modelId_ = modelId;
    SupportData* data = FindSupportData(modelId);
    if (!data) return;
    for (SymbolObject* symbol : data->GetSymbolObjects(AUTO)) {
        if (symbol->IsHidden()) snapshot_.append(symbol);
    }
}

void SupportAuto::OnGetSymbolObject(QString modelId, Support_VXS record, QVector3D direction,
                                    QString& objectId) {
    if (Stopping()) return;
    objectId = mark_->AddUserSymbol(modelId, direction, record);
    // A cancel discards the objects by these ids.
    made_.append(objectId);
}

void SupportAuto::OnGetSupportObject(QString modelId, Support_VXS record, QString& objectId) {
    if (Stopping()) return;
    objectId = mark_->AddUserSupport(modelId, record);
    made_.append(objectId);
}

// The vector stays the task's, which deletes it once the hand-over is over.
void SupportAuto::OnGetSupportMesh(QString modelId, QString objectId, QVector<float>* mesh) {
    if (Stopping()) return;
    mark_->AddSupportMesh(modelId, objectId, mesh);
}

void SupportAuto::OnGetSupportObjects(QString modelId, QList<Support_VXS> records,
                                      QList<QVector<float>*> meshes, QList<QString>& objectIds) {
    if (Stopping()) return;
    objectIds.reserve(objectIds.size() + records.size());
    for (int k = 0; k < records.size(); ++k) {
        QString objectId;
        OnGetSupportObject(modelId, records[k], objectId);
        // Base pieces that share an earlier piece's mesh come with null. The id is appended for
        // every record all the same, as the task matches ids to records by position.
        if (QVector<float>* mesh = meshes.value(k)) OnGetSupportMesh(modelId, objectId, mesh);
        objectIds.append(objectId);
    }
}

void SupportAuto::OnGetSymbolObjects(QString modelId, QList<Support_VXS> records,
                                     QList<QVector3D> directions, QList<QVector<float>*> meshes,
                                     QList<QString>& objectIds) {
    if (Stopping()) return;
    // The task passes one list through all its batches of marks, so ids go behind those already
    // there: the second batch of 512 starts at index 512.
    objectIds.reserve(objectIds.size() + records.size());
    for (int k = 0; k < records.size(); ++k) {
        QString objectId;
        OnGetSymbolObject(modelId, records[k], directions.value(k), objectId);
        OnGetSupportMesh(modelId, objectId, meshes.value(k));
        objectIds.append(objectId);
    }
}

void SupportAuto::OnGetPercentage(float percentage) {
    if (Stopping()) return;
    emit Instance()->signalGeneratePercentage(int(percentage));
}

void SupportAuto::OnAddObject(ModelObject* object) {
    emit signalAddObject(object);
}
