#pragma once
// Saves an export array as binary STL, or the scene through a 3MF writer
// maker as a project file, on its own thread. The array and the maker are
// not owned and must outlive the task.
#include <QString>
#include <QVector>

#include <memory>

#include "IO/TransferTaskBase.h"

class JovFile;
class ThreemfWriterMaker;

class VerticesToFileTask : public TransferTaskBase {
    Q_OBJECT

  public:
    /// A JovFile of format 0 over the array.
    VerticesToFileTask(QString path, QVector<float>* exportArray);
    /// A JovFile of format 6 over the maker.
    VerticesToFileTask(QString path, ThreemfWriterMaker* maker);
    /// Cancels the save (the old file stays) and waits for the thread.
    ~VerticesToFileTask() override;

    /// Cancels the saver, also one that the thread has not made yet.
    void Cancel() override;
    JovFile* GetJovFile() const { return jovFile_.get(); }

  public slots:
    void OnSavePercentage(int percent) { emit signalSavePercentage(percent); }
    void OnSaveFailed(int errorCode) { emit signalFailed(errorCode); }

  protected:
    void run() override;

  private:
    void Connect();

    std::unique_ptr<JovFile> jovFile_;
    QString path_;
    QVector<float>* exportArray_ = nullptr;
    ThreemfWriterMaker* maker_ = nullptr;
};
