#pragma once
// Automatic orientation of the selected models off the GUI thread: each
// model in turn has its supports put aside, its world triangles turned into
// a proposal by the orientation library on a pool thread, and the proposal
// applied, placed and recorded in the GUI thread (SceneManager's
// BeginOrientation and EndOrientation). One run at a time; Cancel ends it at
// once, the model in work as it was, and the library's answer still to come
// is dropped. GUI thread only.
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

#include "JovFile/AutoRotate.h"

class SceneManager;

class OrientationRun : public QObject {
    Q_OBJECT
  public:
    explicit OrientationRun(QObject* parent = nullptr);
    ~OrientationRun() override;

    /// Starts orienting the scene's selected models and returns; false when
    /// none is selected or a run goes on. signalFinished follows, never
    /// before Start returned.
    bool Start(SceneManager* scene);
    /// Ends the run now as cancelled: the model in work is put back.
    void Cancel();
    bool IsRunning() const { return running_; }

  signals:
    /// Whole percents of the models done.
    void signalPercentage(int percent);
    /// The run ended; cancelled when Cancel ended it.
    void signalFinished(bool cancelled);

  private:
    struct Proposal {
        bool ok = false;
        QMatrix4x4 rotation;
    };
    /// Begins the next model, or ends the run after the last.
    void Next();
    void OnProposed();
    void End(bool cancelled);

    QPointer<SceneManager> scene_;
    QList<QString> ids_;
    int done_ = 0;
    bool running_ = false;
    /// The model in work and what its end needs.
    QString current_;
    OrientationStep step_;
    std::unique_ptr<QFutureWatcher<Proposal>> watcher_;
};
