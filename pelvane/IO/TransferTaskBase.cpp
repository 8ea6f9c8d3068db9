#include "IO/TransferTaskBase.h"

#include <QCoreApplication>
#include <QDebug>

#include <atomic>

namespace {
constexpr int kDefaultWaitBoundMs = 5000;
std::atomic<int> waitBoundMs{kDefaultWaitBoundMs};
}  // namespace

int TransferTaskBase::WaitBoundMs() {
    return waitBoundMs.load();
}

void TransferTaskBase::SetWaitBoundMs(int ms) {
    waitBoundMs.store(ms < 0 ? kDefaultWaitBoundMs : ms);
}

TransferTaskBase::~TransferTaskBase() {
    WaitForEnd();
}

void TransferTaskBase::WaitForEnd() {
    // Release deletes a task only once its thread has ended; this returns at
    // once but for the last steps of a thread that has just finished.
    wait();
}

void TransferTaskBase::Release(TransferTaskBase* task) {
    if (!task) return;
    if (task->isRunning()) {
        // Made before the wait, so that a thread that ends at any time is
        // seen. Direct: the thread itself posts the deferred delete, which no
        // removal of posted calls below can drop; a task deleted below drops
        // it with its other posted events.
        connect(task, &QThread::finished, task, &QObject::deleteLater, Qt::DirectConnection);
        task->Cancel();
        if (!task->wait(unsigned(WaitBoundMs()))) {
            qWarning() << "Wait thread stop timeout";
            qWarning() << "The transfer thread is left to end on its own.";
            // Nothing of it reaches its owner any more: the owner may be gone
            // before the thread ends.
            disconnect(task, &TransferTaskBase::signalLoadPercentage, nullptr, nullptr);
            disconnect(task, &TransferTaskBase::signalSavePercentage, nullptr, nullptr);
            disconnect(task, &TransferTaskBase::signalFailed, nullptr, nullptr);
            disconnect(task, &TransferTaskBase::signalLoadCancel, nullptr, nullptr);
            QCoreApplication::removePostedEvents(task, QEvent::MetaCall);
            return;
        }
    }
    delete task;
}
