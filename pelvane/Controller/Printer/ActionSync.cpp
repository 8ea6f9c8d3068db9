#include "Controller/Printer/ActionSync.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(10);
constexpr auto kPumpSlice = std::chrono::milliseconds(4);

}  // namespace

ActionSync::ActionSync() : thread_(new QThread()), timer_(new QTimer()) {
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
    // quit() ends the event loop after the action it runs now.
    thread_->quit();
    thread_->wait();
    delete timer_;
    delete thread_;
}

std::function<void()> ActionSync::GuiPump() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) return nullptr;
    return [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5); };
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
    if (owner_.load() == std::this_thread::get_id()) return false;
    const bool bounded = timeoutMs > 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    // Whether the wait has to end now.
    const auto giveUp = [&] {
        return (bounded && Clock::now() >= deadline) || (abandon && abandon->load());
    };
    // With a pump the waits are sliced finer, so the pump runs often.
    const auto slice = pump ? kPumpSlice : kPoll;
    const auto pause = [&] {
        if (pump) pump();
        std::this_thread::sleep_for(slice);
    };
    std::unique_lock<std::timed_mutex> lock(runMutex_, std::defer_lock);
    if (pump || bounded || abandon) {
        // A timed wait, not a try and a sleep: callers that poll must not
        // starve one that waits.
        while (!lock.try_lock_for(slice)) {
            if (giveUp()) return false;
            if (pump) pump();
        }
    } else {
        lock.lock();
    }
    owner_.store(std::this_thread::get_id());
    struct Owner {
        std::atomic<std::thread::id>& id;
        ~Owner() { id.store(std::thread::id()); }
    } owner{owner_};
    // An action of an earlier Run that timed out may still run; the start
    // signal would block until it ends.
    while (busy_.load()) {
        if (giveUp()) return false;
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
            if (done_.load() != number) late_.store(true);
            return false;
        }
        pause();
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done_.store(number);
    late_.store(false);
    busy_.store(false);
}
