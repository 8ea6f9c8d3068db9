/*
 * Emits a signal at a fixed interval from a dedicated thread, whose objects Start builds anew and
 * Stop only halts, leaving their deletion to the next Start or the destructor.
 */
#include "Jovvxn/DCFStatusTimer.h"

#include <QThread>
#include <QTimer>

DCFStatusTimer::~DCFStatusTimer() {
    Stop();
    delete timer_;
    delete thread_;
}

bool DCFStatusTimer::IsRunning() const {
    return thread_ != nullptr && thread_->isRunning();
}

void DCFStatusTimer::Start(int intervalMs) {
    if (IsRunning()) return;
    delete timer_;
    delete thread_;
    thread_ = new QThread;
    timer_ = new QTimer;
    timer_->setInterval(intervalMs);
    timer_->moveToThread(thread_);
    // Direct, so the slot runs in the timer thread; an automatic connection would queue it to this
    // object's own thread.
    connect(timer_, &QTimer::timeout, this, &DCFStatusTimer::OnStatusUpdating,
            Qt::DirectConnection);
    connect(thread_, &QThread::started, timer_, qOverload<>(&QTimer::start));
    connect(thread_, &QThread::finished, timer_, &QTimer::stop);
    thread_->start(QThread::InheritPriority);
}

void DCFStatusTimer::Stop() {
    if (IsRunning()) {
        thread_->quit();
        thread_->wait();
    }
}

void DCFStatusTimer::OnStatusUpdating() {
    emit signalPagechanged();
}
