#include "Controller/Printer/ActionSync.h"

#include <QDebug>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(10);
constexpr auto kPumpSlice = std::chrono::milliseconds(4);

// The executors the calling thread is inside Run of (waiting or running).
thread_local std::vector<const ActionSync*> tInRun;

}  // namespace

ActionSync::ActionSync()
    : thread_(new QThread()), timer_(new QTimer()), requests_(new QThreadPool()) {
    // Every waiting request keeps a thread: none may wait for a free one, or
    // a request could hold the turn it cannot reach.
    requests_->setMaxThreadCount(256);
    thread_->setObjectName(QStringLiteral("ActionSync"));
    timer_->setSingleShot(true);
    timer_->moveToThread(thread_);
    connect(timer_, &QTimer::timeout, this, &ActionSync::OnTimerUp, Qt::DirectConnection);
    connect(this, &ActionSync::startSignal, timer_, qOverload<int>(&QTimer::start),
            Qt::BlockingQueuedConnection);
    connect(this, &ActionSync::stopSignal, timer_, &QTimer::stop, Qt::BlockingQueuedConnection);
    thread_->start(QThread::InheritPriority);
}

ActionSync::~ActionSync() {
    closing_ = true;
    requests_->waitForDone();
    delete requests_;
    // quit() ends the event loop after the action it runs now.
    thread_->quit();
    thread_->wait();
    delete timer_;
    delete thread_;
}

std::uint64_t ActionSync::TakeTicket() {
    std::lock_guard<std::mutex> lock(turnMutex_);
    const std::uint64_t ticket = nextTicket_++;
    turns_.push_back(ticket);
    return ticket;
}

bool ActionSync::Enter(std::uint64_t ticket, const std::function<bool()>& giveUp, bool canGiveUp,
                       const std::function<void()>& pump) {
    const auto slice = pump ? kPumpSlice : kPoll;
    std::unique_lock<std::mutex> lock(turnMutex_);
    while (turns_.front() != ticket) {
        if (giveUp()) {
            turns_.erase(std::find(turns_.begin(), turns_.end(), ticket));
            lock.unlock();
            // The next caller may be the first now.
            turnChanged_.notify_all();
            return false;
        }
        if (!canGiveUp && !pump) {
            turnChanged_.wait(lock, [&] { return turns_.front() == ticket; });
            break;
        }
        turnChanged_.wait_for(lock, slice);
        if (pump) {
            lock.unlock();
            pump();
            lock.lock();
        }
    }
    return true;
}

void ActionSync::Leave() {
    {
        std::lock_guard<std::mutex> lock(turnMutex_);
        turns_.pop_front();
    }
    turnChanged_.notify_all();
}

bool ActionSync::IsWorkerThread() const {
    return QThread::currentThread() == thread_;
}

bool ActionSync::Run(std::function<void()> action, int timeoutMs, const std::atomic<bool>* abandon,
                     const std::function<void()>& pump) {
    if (IsWorkerThread()) {
        if (action) action();
        return true;
    }
    if (std::find(tInRun.begin(), tInRun.end(), this) != tInRun.end()) return false;
    const bool bounded = timeoutMs > 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    // Whether the wait has to end now.
    const auto giveUp = [&] {
        return (bounded && Clock::now() >= deadline) || (abandon && abandon->load()) ||
               closing_.load();
    };
    tInRun.push_back(this);
    struct InRun {
        const ActionSync* self;
        ~InRun() { tInRun.erase(std::find(tInRun.begin(), tInRun.end(), self)); }
    } inRun{this};
    const auto overdue = [&] { return bounded && Clock::now() >= deadline; };
    return RunTicket(TakeTicket(), std::move(action), giveUp, bounded || abandon, pump, overdue) ==
           Outcome::kAnswered;
}

void ActionSync::Post(std::function<void()> action, int timeoutMs, QObject* context,
                      std::function<void(Outcome)> done) {
    // A context on the executor's own thread is reached through the
    // executor, which outlives every request: whether the context is still
    // there is then asked on that thread, where it would be deleted.
    QPointer<QObject> guard(context);
    QObject* via = context != nullptr && context->thread() == thread() ? this : context;
    const auto answer = [via, guard, done](Outcome outcome) {
        if (!done || via == nullptr) return;
        QMetaObject::invokeMethod(
            via,
            [guard, done, outcome] {
                if (guard) done(outcome);
            },
            Qt::QueuedConnection);
    };
    if (IsWorkerThread()) {
        if (action) action();
        answer(Outcome::kAnswered);
        return;
    }
    const bool bounded = timeoutMs > 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    const std::uint64_t ticket = TakeTicket();
    requests_->start([this, ticket, bounded, deadline, answer, action = std::move(action)] {
        const auto giveUp = [&] {
            return (bounded && Clock::now() >= deadline) || closing_.load();
        };
        const auto overdue = [&] { return bounded && Clock::now() >= deadline; };
        answer(RunTicket(ticket, action, giveUp, true, nullptr, overdue));
    });
}

ActionSync::Outcome ActionSync::RunTicket(std::uint64_t ticket, std::function<void()> action,
                                          const std::function<bool()>& giveUp, bool canGiveUp,
                                          const std::function<void()>& pump,
                                          const std::function<bool()>& overdue) {
    // Why a wait that gave up before its action was handed over ended.
    const auto notRun = [&] {
        if (closing_.load()) return Outcome::kClosed;
        // A call given up on earlier still waits for the printer: it does not
        // answer.
        return IsHeldByLateAction() ? Outcome::kNoAnswer : Outcome::kBusy;
    };
    // With a pump the waits are sliced finer, so the pump runs often.
    const auto slice = pump ? kPumpSlice : kPoll;
    const auto pause = [&] {
        if (pump) pump();
        std::this_thread::sleep_for(slice);
    };
    if (!Enter(ticket, giveUp, canGiveUp, pump)) return notRun();
    struct Turn {
        ActionSync* self;
        ~Turn() { self->Leave(); }
    } turn{this};
    // An action of an earlier Run that timed out may still run; the start
    // signal would block until it ends.
    while (busy_.load()) {
        if (giveUp()) return notRun();
        pause();
    }
    std::uint64_t number = 0;
    {
        std::lock_guard<std::mutex> actionLock(actionMutex_);
        action_ = std::move(action);
        number = ++posted_;
    }
    late_.store(false);
    busy_.store(true);
    emit startSignal(0);
    while (done_.load() != number) {
        if (giveUp()) {
            if (done_.load() == number) break;
            late_.store(true);
            if (closing_.load()) return Outcome::kClosed;
            if (overdue() && returned_.load() < number) {
                std::function<void()> hook;
                {
                    std::lock_guard<std::mutex> lock(hookMutex_);
                    hook = overdueHook_;
                }
                if (hook) hook();
            }
            return Outcome::kNoAnswer;
        }
        pause();
    }
    return Outcome::kAnswered;
}

void ActionSync::SetOverdueHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(hookMutex_);
    overdueHook_ = std::move(hook);
}

void ActionSync::EndHeldAction() {
    if (!IsHeldByLateAction()) return;
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex_);
        hook = overdueHook_;
    }
    if (hook) hook();
}

bool ActionSync::WaitForHeldAction(int timeoutMs) {
    std::uint64_t number = 0;
    {
        std::lock_guard<std::mutex> lock(actionMutex_);
        number = posted_;
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    while (busy_.load() && returned_.load() < number) {
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
    return true;
}

void ActionSync::OnTimerUp() {
    std::function<void()> action;
    std::uint64_t number = 0;
    {
        std::lock_guard<std::mutex> lock(actionMutex_);
        action = std::move(action_);
        action_ = nullptr;
        number = posted_;
    }
    try {
        if (action) action();
    } catch (...) {
        qCritical() << "Printer action failed.";
    }
    returned_.store(number);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done_.store(number);
    late_.store(false);
    busy_.store(false);
}
