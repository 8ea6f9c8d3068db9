#include "LayerThreadPool.h"

#include <chrono>

namespace JovFormatting {

LayerThreadPool::LayerThreadPool(int workerCount) {
    // A thread that cannot be made (no memory left for its stack) fails the
    // pool; the ones already running are ended first, as no destructor will.
    try {
        StartWorkers(workerCount);
    } catch (...) {
        StopWorkers();
        throw;
    }
}

LayerThreadPool::~LayerThreadPool() {
    StopWorkers();
    tasks_.Clear();
    freeIndices_.Clear();
}

void LayerThreadPool::StartWorkers(int count) {
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

void LayerThreadPool::WorkerLoop() {
    while (!stop_.load()) {
        Task task = tasks_.Pop();
        task();
    }
}

void LayerThreadPool::Submit(Task task) {
    tasks_.Push(std::move(task));
}

void LayerThreadPool::PushFreeImageIndex(int imageIndex) {
    freeIndices_.Push(imageIndex);
}

void LayerThreadPool::SignalIndexAvailable() {
    // Under the waiters' lock: a waiter is either before its check of the
    // queue (and sees the index) or already waiting (and is woken), never
    // between the two.
    std::lock_guard<std::mutex> lock(indexMutex_);
    indexAvailable_.notify_one();
}

int LayerThreadPool::PopFreeImageIndex(int timeoutMs) {
    std::unique_lock<std::mutex> lock(indexMutex_);
    int waited = 0;
    for (;;) {
        if (freeIndices_.Size() != 0) return freeIndices_.Pop();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(sliceMs);
        bool arrived = false;
        while (indexAvailable_.wait_until(lock, deadline) == std::cv_status::no_timeout) {
            if (freeIndices_.Size() != 0) {
                arrived = true;
                break;
            }
        }
        if (arrived || freeIndices_.Size() != 0) continue;
        waited += sliceMs;
        if (waited > timeoutMs) return -1;
    }
}

bool LayerThreadPool::WaitIdle(int timeoutMs) {
    // Whole polls of idlePollMs, as many as the time-out holds plus one.
    const int polls = (timeoutMs < 0 ? 0 : timeoutMs / idlePollMs) + 1;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(polls * idlePollMs);
    if (!tasks_.WaitEmpty(deadline)) return false;
    const int count = WorkerCount();
    StopWorkers();
    StartWorkers(count);
    return true;
}

void LayerThreadPool::StopWorkers() {
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        tasks_.Push([this] { stop_.store(true); });
    }
    for (std::thread& t : workers_) t.join();
    workers_.clear();
    // Stop tasks that no worker took are dropped; every task queued before
    // them has run, since workers take tasks oldest first.
    tasks_.Clear();
    stop_.store(false);
}

}  // namespace JovFormatting
