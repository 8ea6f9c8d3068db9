#pragma once
// Runs one action at a time on a worker thread of its own while the caller
// waits: every call into the printer connection library goes through it, so
// all printer traffic is serialised on one thread.
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

class QThread;
class QThreadPool;
class QTimer;

class ActionSync : public QObject {
    Q_OBJECT

  public:
    ActionSync();
    /// Stops the worker thread after its current action and waits for it.
    ~ActionSync() override;

    /// Runs action on the worker thread and waits, polling every 10 ms,
    /// until it is done (true) or, with a time-out above 0, until that many
    /// milliseconds have passed (false; the action may still be running and
    /// must own what it touches). With a time-out the whole wait is bounded:
    /// the wait for another caller and for a late action still running
    /// count against it, and an action that could not be handed over in
    /// time is not run. Called on the worker thread (an action that calls
    /// the binding again), it runs action at once. A caller that must be
    /// able to give up early passes abandon: once it is set the wait ends
    /// (false) within one poll. A caller that must stay responsive while it
    /// waits (the GUI thread) passes pump, which is called every few
    /// milliseconds of the wait and must return quickly. A Run from a thread
    /// that is already waiting in Run (through pump) fails at once. Callers
    /// are served in the order they called: one that polls often never
    /// starves one that waits.
    bool Run(std::function<void()> action, int timeoutMs,
             const std::atomic<bool>* abandon = nullptr,
             const std::function<void()>& pump = nullptr);

    /// How a request (Post) ended.
    enum class Outcome {
        kAnswered,  ///< the action ran to its end
        kNoAnswer,  ///< the action, or an earlier one given up on, ran past the bound
        kBusy,      ///< another caller kept the executor past the bound (a send)
        kClosed,    ///< the executor is going away
    };

    /// Runs action on the worker thread without waiting for it: the turn is
    /// taken now (requests and Runs are served in the order they were made)
    /// and the bound counts from now, as for Run. done is then called with
    /// the outcome on context's thread through its event loop, never when
    /// context is gone first (a context of another thread than the
    /// executor's must outlive the request). An action that ran past the
    /// bound may still run: it must own what it touches.
    void Post(std::function<void()> action, int timeoutMs, QObject* context,
              std::function<void(Outcome)> done);

    /// Whether the action running now is one whose caller gave up on it: a
    /// printer that does not answer holds the worker, not a long transfer.
    bool IsHeldByLateAction() const { return busy_.load() && late_.load(); }

    /// Waits at most timeoutMs for the action handed over last (one whose
    /// caller gave up on it) to return; the worker's pause after an action
    /// is not waited for. True once it has returned, or when none is held.
    bool WaitForHeldAction(int timeoutMs);

    /// Ends the action held now, one whose caller gave up on it, through the
    /// overdue hook (the library's call then fails at once): a caller that
    /// stopped waiting for a printer that takes no data frees the worker and
    /// the printer's connection now, not after the library's time-outs.
    /// Nothing when no such action runs.
    void EndHeldAction();

    /// Whether the calling thread is the worker thread.
    bool IsWorkerThread() const;

    /// Called on the caller's thread when a Run or a request gives up at
    /// its bound on an action that is still running (not when abandoned or
    /// closing): the binding ends that call in the library, so the worker
    /// is free again soon, not after the library's own time-outs.
    void SetOverdueHook(std::function<void()> hook);

  signals:
    void startSignal(int msec);
    void stopSignal();

  private slots:
    void OnTimerUp();

  private:
    // Queues a caller; its ticket.
    std::uint64_t TakeTicket();
    // Waits for the ticket's turn; false when it gave up first (the ticket
    // is then withdrawn).
    bool Enter(std::uint64_t ticket, const std::function<bool()>& giveUp, bool canGiveUp,
               const std::function<void()>& pump);
    void Leave();
    // Run and Post once the ticket is taken.
    // overdue: whether the bound has passed.
    Outcome RunTicket(std::uint64_t ticket, std::function<void()> action,
                      const std::function<bool()>& giveUp, bool canGiveUp,
                      const std::function<void()>& pump, const std::function<bool()>& overdue);

    // The callers' tickets in the order they called; the first one runs.
    std::mutex turnMutex_;
    std::condition_variable turnChanged_;
    std::deque<std::uint64_t> turns_;
    std::uint64_t nextTicket_ = 0;
    std::mutex actionMutex_;
    std::function<void()> action_;
    // Number of the stored action; the worker reports the number it ran, so
    // a Run ends only on its own action.
    std::uint64_t posted_ = 0;
    std::atomic<std::uint64_t> done_{0};
    // Number of the last action that has returned, before the pause.
    std::atomic<std::uint64_t> returned_{0};
    // An action is running or waiting for the worker.
    std::atomic<bool> busy_{false};
    // The caller of the action now running stopped waiting for it.
    std::atomic<bool> late_{false};
    // Set while the executor is destroyed: every wait ends.
    std::atomic<bool> closing_{false};
    std::mutex hookMutex_;
    std::function<void()> overdueHook_;
    QThread* thread_;
    QTimer* timer_;
    // The threads that wait for posted requests.
    QThreadPool* requests_;
};
