#pragma once
// An export of the scene or of models to one file.
#include <QObject>
#include <QString>

class ExportBase : public QObject {
    Q_OBJECT

  public:
    explicit ExportBase(QObject* parent = nullptr) : QObject(parent) {}
    ~ExportBase() override = default;

    /// Starts the save. The base does nothing.
    virtual void Export(QString path, bool report);
    /// Asks the running save to stop. The base does nothing.
    virtual void Cancel() {}

  signals:
    void signalSavePercentage(int percent);
    void signalExportComplete();
    /// The file could not be written or put in place; the old file is
    /// unchanged (LoadResult::kSaveFailed).
    void signalExportFailed(int errorCode);
};
