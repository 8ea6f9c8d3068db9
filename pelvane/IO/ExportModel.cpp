#include "IO/ExportModel.h"

ExportModel::ExportModel(const QVector<float>& exportArray, QObject* parent)
    : ExportBase(parent), exportArray_(exportArray) {}

ExportModel::ExportModel(ThreemfWriterMaker* maker, QObject* parent)
    : ExportBase(parent), maker_(maker) {}

ExportModel::~ExportModel() {
    task_.reset();
}

void ExportModel::Export(QString path, bool report) {
    path_ = path;
    report_ = report;
    task_.reset();
    if (maker_)
        task_ = std::make_unique<VerticesToFileTask>(path, maker_);
    else
        task_ = std::make_unique<VerticesToFileTask>(path, &exportArray_);
    // Queued to the task itself, as the import does: an earlier save's last
    // signals go with it and never end the next one.
    VerticesToFileTask* task = task_.get();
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
    if (percent == 100) emit signalExportComplete();
}
