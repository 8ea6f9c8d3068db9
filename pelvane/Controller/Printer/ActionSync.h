#pragma once
// Runs one action at a time on a worker thread of its own while the caller
// waits: every call into the printer connection library goes through it, so
// all printer traffic is serialised on one thread.
#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>

class QThread;
class QTimer;

class ActionSync : public QObject {
    Q_OBJECT

  public:
    ActionSync();
    /// Stops the worker thread after its current action and waits for it.
    ~ActionSync() override;

    /// Runs action on the worker thread and waits, polling every 10 ms,
    /// until it is done (true) or, with a time-out above 0, until that many
    /// milliseconds have passed (false; the action may still be running).
    /// One caller at a time; must not be called from the worker thread.
    bool Run(std::function<void()> action, int timeoutMs);

  signals:
    void startSignal(int msec);
    void stopSignal();

  private slots:
    void OnTimerUp();

  private:
    std::mutex runMutex_;
    std::mutex actionMutex_;
    std::function<void()> action_;
    std::atomic<bool> done_{false};
    QThread* thread_;
    QTimer* timer_;
};
