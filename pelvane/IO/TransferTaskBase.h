#pragma once
// The thread of one model load or save. The task object lives on the main
// thread; only run() executes on the task's thread.
//
// A task is released, never deleted while its thread runs: Release cancels
// its work and waits for the thread up to WaitBoundMs. A thread still
// running then (a read that blocks and never looks at the cancel) is logged
// as "Wait thread stop timeout" and left to end on its own; the task, which
// owns or shares everything its thread reads, deletes itself when it does.
// The thread is never terminated (a thread killed inside a loader or lib3mf
// could leave locks held and files half written).
//
//   TransferTaskPtr<FileToVerticesTask> task(new FileToVerticesTask(...));
//   task->start();
//   task.reset();  // Release: bounded, never blocks for good
#include <QThread>

#include <memory>

class TransferTaskBase : public QThread {
    Q_OBJECT

  public:
    explicit TransferTaskBase(QObject* parent = nullptr) : QThread(parent) {}

    /// Asks the running load or save to stop; safe before the thread runs.
    virtual void Cancel() {}

    /// Cancels task and waits for its thread up to WaitBoundMs; deletes it
    /// when the thread has ended. Otherwise logs the time-out, cuts the task
    /// off from every receiver (also from what it had already posted) and
    /// lets it delete itself once its thread ends. Null does nothing.
    static void Release(TransferTaskBase* task);

    /// The longest wait of Release, in milliseconds (5000).
    static int WaitBoundMs();
    /// For tests: a shorter bound. A value below 0 restores the default.
    static void SetWaitBoundMs(int ms);

  signals:
    void signalLoadPercentage(int percent);
    void signalSavePercentage(int percent);
    void signalFailed(int errorCode);
    void signalLoadCancel(int fileFormat);

  protected:
    /// Only Release (or the deferred delete of a task left to end) deletes
    /// a task, and only after its thread has ended.
    ~TransferTaskBase() override;
    void run() override {}
    /// Waits for a thread that has ended or is ending. Derived destructors
    /// call it first, before their members go.
    void WaitForEnd();
};

/// Deletes a task through TransferTaskBase::Release.
struct TransferTaskReleaser {
    void operator()(TransferTaskBase* task) const { TransferTaskBase::Release(task); }
};

/// The owner of a task: resetting it or going out of scope releases the task.
template <typename Task>
using TransferTaskPtr = std::unique_ptr<Task, TransferTaskReleaser>;
