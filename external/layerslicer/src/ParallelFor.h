#pragma once
// A loop over indices spread over plain threads: as many as the machine's
// load leaves free (its cores less the 15-minute load average), at least
// one. Each index runs exactly once; the threads end with the call.
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace layerslicer {

inline int FreeThreads() {
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    double load[3] = {};
    if (getloadavg(load, 3) != 3) return cores;
    const int busy = static_cast<int>(std::min(static_cast<double>(cores), load[2] + 0.1));
    return std::max(1, cores - busy);
}

/// Calls body(i) for every i from first up to last; the first exception a
/// body throws is thrown again once every thread has ended.
template <typename Body>
void ParallelFor(long first, long last, const Body& body) {
    const long count = last - first;
    const int threads = static_cast<int>(std::min<long>(FreeThreads(), count));
    if (threads <= 1) {
        for (long i = first; i < last; ++i) body(i);
        return;
    }
    std::atomic<long> next{first};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&] {
        try {
            for (long i = next++; i < last; i = next++) body(i);
        } catch (...) {
            next = last;
            const std::lock_guard<std::mutex> lock(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(static_cast<std::size_t>(threads - 1));
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace layerslicer
