/*
 * Repeats a cycle on its own thread: read the printing information, pass it to the callback, sleep
 * for one period. The stop flag, guarded by the mutex, ends the cycle during a read, before the
 * callback or in the sleep.
 */
#include "StatusThread.h"

#include "ConnectingFramework.h"

namespace Jov::Connect {

StatusThread::StatusThread(ConnectingFramework& framework, Callback callback,
                           std::chrono::milliseconds period)
    : framework_(framework), callback_(std::move(callback)), period_(period) {
    // Started last, when all members the loop uses are initialised.
    thread_ = std::thread([this] { StatusThreadMain(); });
}

StatusThread::~StatusThread() {
    RequestStop();
    if (thread_.joinable()) thread_.join();
}

void StatusThread::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool StatusThread::Stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
}

void StatusThread::StatusThreadMain() {
    for (;;) {
        PrintingInfo info;
        // No reading while stopping, even when the device became free.
        if (!framework_.ReadPrintingInfo(info, [this] { return Stopping(); })) return;
        if (Stopping()) return;
        if (callback_) callback_(info);
        std::unique_lock lock(mutex_);
        // The predicate also catches a stop requested before the wait began.
        if (wake_.wait_for(lock, period_, [this] { return stop_; })) return;
    }
}

}  // namespace Jov::Connect
