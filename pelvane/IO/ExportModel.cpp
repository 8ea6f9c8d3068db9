/*
 * Runs one save at a time on a VerticesToFileTask and passes its progress and failure on as the
 * exporter's own signals. The constructor used decides the source of the data; each Export call
 * makes a new task from it.
 */
#include "IO/ExportModel.h"

ExportModel::ExportModel(const QVector<float>& exportArray, QObject* parent)
    : ExportBase(parent), exportArray_(exportArray) {}

ExportModel::ExportModel(const ExportMeshes& meshes, QObject* parent)
    : ExportBase(parent), meshes_(meshes), fromMeshes_(true) {}

ExportModel::ExportModel(std::shared_ptr<ThreemfWriterMaker> maker, QObject* parent)
    : ExportBase(parent), maker_(std::move(maker)) {}

ExportModel::~ExportModel() {
    // Released here, while the other members still exist, because the task's connections call back
    // into this object.
    task_.reset();
}

void ExportModel::Export(QString path, bool report) {
    path_ = path;
    report_ = report;
    task_.reset();
    if (maker_)
        task_.reset(new VerticesToFileTask(path, maker_));
    else if (fromMeshes_)
        task_.reset(new VerticesToFileTask(path, meshes_));
    else
        task_.reset(new VerticesToFileTask(path, exportArray_));
    // Queued to the task itself, as the import does: an earlier save's last
    // signals go with it and never end the next one.
    VerticesToFileTask* task = task_.get();
    // Both connections are made before start, so no early signal is missed.
    connect(task, &TransferTaskBase::signalSavePercentage, task,
            [this](int percent) { OnSavePercentage(percent); });
    connect(task, &TransferTaskBase::signalFailed, task,
            [this](int errorCode) { OnExportFailed(errorCode); });
    task_->start(QThread::InheritPriority);
}

void ExportModel::Cancel() {
    if (task_) task_->Cancel();
}

void ExportModel::OnSavePercentage(int percent) {
    if (report_) emit signalSavePercentage(percent);
    // Completion is signalled even when progress reporting is off.
    if (percent == 100) emit signalExportComplete();
}
