#pragma once
// Loops over indices spread over plain threads: the process's team
// (jov::platform::TeamThreads), at least one. Each index runs exactly once. A
// WorkerPool keeps its threads for the loops of one call; ParallelFor starts and ends its own.

#include <algorithm>
#include <cstddef>
#include <thread>

#include "platform/FreeThreads.h"
#include "platform/SleepingPool.h"

namespace layerslicer {

/// The calling thread and threads - 1 workers (the platform's pool), started
/// once and ended with the pool; after a failure no further index is handed
/// out. Not to be shared between callers.
class WorkerPool {
  public:
    /// threads below 1 means jov::platform::TeamThreads(). Workers that cannot be started
    /// leave a smaller pool.
    explicit WorkerPool(int threads = 0)
        : pool_(threads < 1 ? jov::platform::TeamThreads() : threads,
                jov::platform::AfterFailure::kStopHandingOut) {}

    int Threads() const { return pool_.Threads(); }

    /// Calls body(i, worker) for every i from first up to last, worker being
    /// the thread's number (0 the caller, below Threads()); the first
    /// exception a body throws is thrown again once every thread is done.
    template <typename Body>
    void For(long first, long last, const Body& body) {
        if (last - first <= 0) return;
        if (pool_.Threads() == 1) {
            // Alone: the loop here, without a call through the pool per index.
            for (long i = first; i < last; ++i) body(i, 0);
            return;
        }
        pool_.Run(static_cast<std::size_t>(last - first),
                  [&](std::size_t i, int worker) { body(first + static_cast<long>(i), worker); });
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
    jov::platform::SleepingPool pool_;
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
    WorkerPool pool(static_cast<int>(std::min<long>(jov::platform::TeamThreads(), count)));
    pool.For(first, last, [&](long i, int) { body(i); });
}

}  // namespace layerslicer
