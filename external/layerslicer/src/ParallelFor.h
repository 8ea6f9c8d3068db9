#pragma once
// Loops over indices spread over plain threads: as many as the machine's
// load leaves free (its cores less the 1-minute load average), at least
// one. Each index runs exactly once. A WorkerPool keeps its threads for the
// loops of one call; ParallelFor starts and ends its own.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace layerslicer {

inline int FreeThreads() {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    double load[1] = {};
    if (getloadavg(load, 1) != 1) return cores;
    const int busy = static_cast<int>(std::min(static_cast<double>(cores), load[0] + 0.1));
    return std::max(1, cores - busy);
}

/// The calling thread and threads - 1 workers, started once and ended with
/// the pool. Not to be shared between callers.
class WorkerPool {
  public:
    /// threads below 1 means FreeThreads(). Workers that cannot be started
    /// leave a smaller pool.
    explicit WorkerPool(int threads = 0) {
        if (threads < 1) threads = FreeThreads();
        workers_.reserve(static_cast<std::size_t>(threads - 1));
        try {
            for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { Serve(t); });
        } catch (const std::system_error&) {
        }
    }
    ~WorkerPool() {
        {
            const std::lock_guard<std::mutex> lock(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    /// Calls body(i, worker) for every i from first up to last, worker being
    /// the thread's number (0 the caller, below Threads()); the first
    /// exception a body throws is thrown again once every thread is done.
    template <typename Body>
    void For(long first, long last, const Body& body) {
        if (last - first <= 0) return;
        if (workers_.empty() || last - first == 1) {
            for (long i = first; i < last; ++i) body(i, 0);
            return;
        }
        std::atomic<long> next{first};
        std::exception_ptr failure;
        std::mutex failureLock;
        const std::function<void(int)> work = [&](int worker) {
            try {
                for (long i = next++; i < last; i = next++) body(i, worker);
            } catch (...) {
                next = last;
                const std::lock_guard<std::mutex> lock(failureLock);
                if (!failure) failure = std::current_exception();
            }
        };
        RunOnAll(work);
        if (failure) std::rethrow_exception(failure);
    }

    /// For over count indices in blocks of about size: body(begin, end,
    /// worker) for each block [begin, end), blocks numbered in order.
    template <typename Body>
    void ForBlocks(std::size_t count, std::size_t size, const Body& body) {
        const std::size_t blocks = (count + size - 1) / size;
        For(0, static_cast<long>(blocks), [&](long b, int worker) {
            const std::size_t begin = static_cast<std::size_t>(b) * size;
            body(begin, std::min(count, begin + size), worker);
        });
    }

  private:
    // Runs task on the caller and on each worker that wakes before the
    // caller's own part is done: the task hands its indices out, so a worker
    // that comes late has nothing left and is not waited for.
    void RunOnAll(const std::function<void(int)>& task) {
        {
            const std::lock_guard<std::mutex> lock(lock_);
            task_ = &task;
            ++round_;
            open_ = true;
        }
        wake_.notify_all();
        task(0);
        std::unique_lock<std::mutex> lock(lock_);
        open_ = false;
        done_.wait(lock, [&] { return running_ == 0; });
        task_ = nullptr;
    }

    void Serve(int worker) {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(lock_);
        while (true) {
            wake_.wait(lock, [&] { return stop_ || round_ != seen; });
            if (stop_) return;
            seen = round_;
            if (!open_) continue;
            ++running_;
            const std::function<void(int)>* task = task_;
            lock.unlock();
            (*task)(worker);
            lock.lock();
            if (--running_ == 0 && !open_) done_.notify_one();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* task_ = nullptr;
    std::uint64_t round_ = 0;
    int running_ = 0;
    bool open_ = false;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

/// Calls body(i) for every i from first up to last on a pool of its own; the
/// first exception a body throws is thrown again once every thread has ended.
template <typename Body>
void ParallelFor(long first, long last, const Body& body) {
    const long count = last - first;
    if (count <= 1) {
        for (long i = first; i < last; ++i) body(i);
        return;
    }
    WorkerPool pool(static_cast<int>(std::min<long>(FreeThreads(), count)));
    pool.For(first, last, [&](long i, int) { body(i); });
}

}  // namespace layerslicer
