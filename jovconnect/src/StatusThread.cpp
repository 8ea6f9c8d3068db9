#include "StatusThread.h"

#include "ConnectingFramework.h"

namespace Jov::Connect {

StatusThread::StatusThread(ConnectingFramework& framework, Callback callback,
                           std::chrono::milliseconds period)
    : framework_(framework), callback_(std::move(callback)), period_(period) {
    thread_ = std::thread([this] { StatusThreadMain(); });
}

StatusThread::~StatusThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void StatusThread::StatusThreadMain() {
    for (;;) {
        const PrintingInfo info = framework_.ReadPrintingInfo();
        if (callback_) callback_(info);
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, period_, [this] { return stop_; })) return;
    }
}

}  // namespace Jov::Connect
