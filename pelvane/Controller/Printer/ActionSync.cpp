#include "Controller/Printer/ActionSync.h"

#include <QDebug>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <exception>
#include <thread>

ActionSync::ActionSync() : thread_(new QThread()), timer_(new QTimer()) {
    timer_->setSingleShot(true);
    timer_->moveToThread(thread_);
    connect(timer_, &QTimer::timeout, this, &ActionSync::OnTimerUp, Qt::DirectConnection);
    connect(this, &ActionSync::startSignal, timer_, qOverload<int>(&QTimer::start),
            Qt::BlockingQueuedConnection);
    connect(this, &ActionSync::stopSignal, timer_, &QTimer::stop, Qt::BlockingQueuedConnection);
    thread_->start(QThread::InheritPriority);
}

ActionSync::~ActionSync() {
    thread_->quit();
    thread_->wait();
    delete timer_;
    delete thread_;
}

bool ActionSync::Run(std::function<void()> action, int timeoutMs) {
    std::lock_guard<std::mutex> lock(runMutex_);
    {
        std::lock_guard<std::mutex> actionLock(actionMutex_);
        action_ = std::move(action);
    }
    done_.store(false);
    emit startSignal(0);
    const auto start = std::chrono::steady_clock::now();
    while (!done_.load()) {
        if (timeoutMs > 0 &&
            std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(timeoutMs)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void ActionSync::OnTimerUp() {
    std::function<void()> action;
    {
        // A copy: a caller that timed out may already store the next action.
        std::lock_guard<std::mutex> lock(actionMutex_);
        action = action_;
    }
    try {
        if (action) {
            action();
        }
    } catch (...) {
        qCritical() << "Printer action failed.";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done_.store(true);
}
