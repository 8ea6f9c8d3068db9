#pragma once
// A fixed set of workers for the layer tasks of one job, and the queue that
// hands the caller's image buffers back by index.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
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
        return value;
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
    /// restarted; false after floor(timeoutMs / 1000) + 1 seconds in which
    /// the queue never emptied.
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
