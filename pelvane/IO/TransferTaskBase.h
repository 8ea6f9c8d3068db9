#pragma once
// The thread of one model load or save. The task object lives on the main
// thread; only run() executes on the task's thread.
//
// Destroying a task cancels its work and waits for its thread to end; it
// never terminates the thread (a thread killed inside a loader or lib3mf
// could leave locks held and files half written). A wait of more than 5 s
// is logged as "Wait thread stop timeout" and the wait goes on.
#include <QThread>

class TransferTaskBase : public QThread {
    Q_OBJECT

  public:
    explicit TransferTaskBase(QObject* parent = nullptr) : QThread(parent) {}
    ~TransferTaskBase() override;

    /// Asks the running load or save to stop; safe before the thread runs.
    virtual void Cancel() {}

  signals:
    void signalLoadPercentage(int percent);
    void signalSavePercentage(int percent);
    void signalFailed(int errorCode);
    void signalLoadCancel(int fileFormat);

  protected:
    void run() override {}
    /// Cancel, then wait for the thread. Derived destructors call it first,
    /// before their members, which the thread reads, go.
    void CancelAndWait();
};
