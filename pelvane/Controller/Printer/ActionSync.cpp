#include "Controller/Printer/ActionSync.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPoll = std::chrono::milliseconds(10);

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

bool ActionSync::IsWorkerThread() const {
    return QThread::currentThread() == thread_;
}

bool ActionSync::Run(std::function<void()> action, int timeoutMs,
                     const std::atomic<bool>* abandon) {
    if (IsWorkerThread()) {
        if (action) action();
        return true;
    }
    const bool bounded = timeoutMs > 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    // Whether the wait has to end now.
    const auto giveUp = [&] {
        return (bounded && Clock::now() >= deadline) || (abandon && abandon->load());
    };
    std::unique_lock<std::timed_mutex> lock(runMutex_, std::defer_lock);
    if (bounded || abandon) {
        while (!lock.try_lock_for(kPoll)) {
            if (giveUp()) return false;
        }
    } else {
        lock.lock();
    }
    // An action of an earlier Run that timed out may still run; the start
    // signal would block until it ends.
    while (busy_.load()) {
        if (giveUp()) return false;
        std::this_thread::sleep_for(kPoll);
    }
    std::uint64_t number = 0;
    {
        std::lock_guard<std::mutex> actionLock(actionMutex_);
        action_ = std::move(action);
        number = ++posted_;
    }
    busy_.store(true);
    emit startSignal(0);
    while (done_.load() != number) {
        if (giveUp()) return false;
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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done_.store(number);
    busy_.store(false);
}
