#pragma once
// Loads one model file on its own thread through a JovFile into an import
// output object, which the task shares with its owner so that it outlives
// a thread left to end on its own.
#include <QString>

#include <memory>

#include "Controller/SceneTypes.h"
#include "IO/TransferTaskBase.h"

class ImportOutputDataBase;
class JovFile;

class FileToVerticesTask : public TransferTaskBase {
    Q_OBJECT

  public:
    FileToVerticesTask(QString path, FileFormat format,
                       std::shared_ptr<ImportOutputDataBase> output);

    /// Cancels the loader, also one that the thread has not made yet.
    void Cancel() override;
    JovFile* GetJovFile() const { return jovFile_.get(); }

  public slots:
    void OnLoadPercentage(int percent) { emit signalLoadPercentage(percent); }
    void OnLoadCancel(int fileFormat) { emit signalLoadCancel(fileFormat); }

  protected:
    ~FileToVerticesTask() override;
    /// LoadFile; a non-zero result is emitted as signalFailed.
    void run() override;

  private:
    std::unique_ptr<JovFile> jovFile_;
    QString path_;
    std::shared_ptr<ImportOutputDataBase> output_;
};
