#pragma once
// A fixed set of workers for the layer tasks of one job, and the queue that
// hands the caller's image buffers back by index.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace JovFormatting {

template <typename T>
class BlockingQueue {
  public:
    void Push(T value) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(value));
        }
        notEmpty_.notify_one();
    }
    T Pop() {
        std::unique_lock<std::mutex> lock(mutex_);
        notEmpty_.wait(lock, [this] { return !queue_.empty(); });
        T value = std::move(queue_.front());
        queue_.pop_front();
        if (queue_.empty()) emptied_.notify_all();
        return value;
    }
    /// True as soon as the queue is empty, false when it was not empty at
    /// the deadline.
    bool WaitEmpty(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        return emptied_.wait_until(lock, deadline, [this] { return queue_.empty(); });
    }
    std::size_t Size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.clear();
    }

  private:
    std::deque<T> queue_;
    std::mutex mutex_;
    std::condition_variable notEmpty_;
    std::condition_variable emptied_;
};

/// Runs the write steps of queued layers one at a time in the order the
/// layers were queued, whatever order their workers finish in: the write
/// step advances the job's per-layer state. A worker hands its write in
/// with its ticket and goes on; the write runs at once when its turn has
/// come (with the parked writes that follow it), else it is parked. Beyond
/// parkLimit parked writes a worker waits for its turn instead, which
/// bounds the layers held. Tickets are taken in queue order and workers
/// take tasks oldest first, so the oldest ticket not yet written always
/// belongs to a running task.
class WriteTurns {
  public:
    using Write = std::function<void()>;

    uint64_t Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return nextTicket_++;
    }
    /// Exactly once per ticket; an empty write only passes the turn on.
    void Commit(uint64_t ticket, Write write) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (ticket != serving_) {
            if (parked_.size() < parkLimit) {
                parked_.emplace(ticket, std::move(write));
                return;
            }
            served_.wait(lock, [&] { return serving_ == ticket; });
        }
        // Only the holder of the turn gets here, so writes never overlap.
        for (;;) {
            lock.unlock();
            if (write) write();
            lock.lock();
            ++serving_;
            served_.notify_all();
            const auto next = parked_.find(serving_);
            if (next == parked_.end()) break;
            write = std::move(next->second);
            parked_.erase(next);
        }
    }

    std::size_t parkLimit = 32;

  private:
    std::mutex mutex_;
    std::condition_variable served_;
    std::map<uint64_t, Write> parked_;
    uint64_t nextTicket_ = 0;
    uint64_t serving_ = 0;
};

class LayerThreadPool {
  public:
    using Task = std::function<void()>;

    explicit LayerThreadPool(int workerCount);
    ~LayerThreadPool();
    LayerThreadPool(const LayerThreadPool&) = delete;
    LayerThreadPool& operator=(const LayerThreadPool&) = delete;

    void StartWorkers(int count);
    void Submit(Task task);
    void PushFreeImageIndex(int imageIndex);
    /// Wakes one caller waiting in PopFreeImageIndex.
    void SignalIndexAvailable();
    /// The oldest free index, or -1 after floor(timeoutMs / 500) + 1 empty
    /// 500 ms slices (one slice for a negative time-out).
    int PopFreeImageIndex(int timeoutMs);
    /// True once the task queue ran empty and the workers were stopped and
    /// restarted (it returns as soon as the queue empties); false after
    /// floor(timeoutMs / 1000) + 1 seconds in which the queue never emptied.
    bool WaitIdle(int timeoutMs);
    /// Runs every task queued so far, then ends and joins all workers.
    void StopWorkers();
    int WorkerCount() const { return static_cast<int>(workers_.size()); }

    /// The lengths of the slices, shortened by tests.
    int sliceMs = 500;
    int idlePollMs = 1000;

  private:
    void WorkerLoop();

    BlockingQueue<Task> tasks_;
    BlockingQueue<int> freeIndices_;
    std::vector<std::thread> workers_;
    std::atomic<bool> stop_{false};
    std::mutex indexMutex_;
    std::condition_variable indexAvailable_;
};

}  // namespace JovFormatting
