#pragma once
// An import of one model file: its path and the output object that receives
// the result (owned, shared only with the load task that fills it; null
// until an import starts).
#include <QObject>
#include <QString>

#include <memory>

#include "Controller/SceneTypes.h"
#include "JovFile/ImportOutputData.h"

class ImportBase : public QObject {
    Q_OBJECT

  public:
    explicit ImportBase(QObject* parent = nullptr) : QObject(parent) {}
    ~ImportBase() override = default;

    /// True when a load was started. The base does nothing.
    virtual bool Import(QString path, bool report);
    /// Asks the running load to stop. The base does nothing.
    virtual void Cancel() {}

    QString GetPath() const { return path_; }
    /// The result, read by the import completion after signalImportComplete.
    ImportOutputDataBase* GetOutput() const { return output_.get(); }

  signals:
    void signalLoadPercentage(int percent);
    void signalImportComplete(FileFormat format, QString path);
    void signalImportFailed(int errorCode);
    void signalImportCancel(int fileFormat);

  protected:
    QString path_;
    std::shared_ptr<ImportOutputDataBase> output_;
};
