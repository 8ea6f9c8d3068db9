#pragma once
// The export of an array as binary STL, or of the scene through a
// ThreemfWriterMaker as a project file, on a save thread:
//
//   auto* exporter = new ExportModel(exportArray);  // or ExportModel(maker)
//   connect(exporter, &ExportBase::signalSavePercentage, ...);   // report on
//   connect(exporter, &ExportBase::signalExportComplete, ...);   // file in place
//   connect(exporter, &ExportBase::signalExportFailed, ...);     // old file kept
//   exporter->Export(path, true);
//
// The maker is not owned and must outlive the ExportModel. Deleting the
// ExportModel cancels a running save (the old file stays) and waits for it.
#include <QString>
#include <QVector>

#include <memory>

#include "IO/ExportBase.h"
#include "IO/VerticesToFileTask.h"

class ThreemfWriterMaker;

class ExportModel : public ExportBase {
    Q_OBJECT

  public:
    /// Binary STL of an export array (18 floats a triangle).
    explicit ExportModel(const QVector<float>& exportArray, QObject* parent = nullptr);
    /// The project file.
    explicit ExportModel(ThreemfWriterMaker* maker, QObject* parent = nullptr);
    /// Deletes the task (cancel and wait) before the array.
    ~ExportModel() override;

    void Export(QString path, bool report) override;
    void Cancel() override;

    QString GetPath() const { return path_; }
    VerticesToFileTask* GetTask() const { return task_.get(); }

  public slots:
    /// With reporting on, re-emits progress; on 100 emits signalExportComplete.
    void OnSavePercentage(int percent);
    void OnExportFailed(int errorCode) { emit signalExportFailed(errorCode); }

  private:
    QString path_;
    bool report_ = true;
    std::unique_ptr<VerticesToFileTask> task_;
    QVector<float> exportArray_;
    ThreemfWriterMaker* maker_ = nullptr;
};
