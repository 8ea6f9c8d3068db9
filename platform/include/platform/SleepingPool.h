#pragma once
// Threads that run batches of independent items for a serial caller and
// sleep between batches: a caller that hands out work now and then waits
// for its items only, and idle threads take no processor time from it.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace jov::platform {

/// What a batch does once one of its items has thrown.
enum class AfterFailure {
    kRunTheRest,      ///< every item still runs
    kStopHandingOut,  ///< items not yet begun are left out
};

class SleepingPool {
  public:
    /// One item: its index and the number of the thread that runs it (0 the
    /// caller's, below Threads()); no two items run at once on one number.
    using Item = std::function<void(std::size_t item, int worker)>;

    /// threads in all, the caller's included (one or fewer: the caller
    /// alone). Threads that cannot be started leave a smaller pool.
    explicit SleepingPool(int threads, AfterFailure afterFailure = AfterFailure::kRunTheRest);
    ~SleepingPool();
    SleepingPool(const SleepingPool&) = delete;
    SleepingPool& operator=(const SleepingPool&) = delete;

    /// Threads in all, the caller's included.
    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    /// Runs work(i, worker) for every i below count on the pool's threads and
    /// this one, and returns once all that were begun have ended; the first
    /// exception an item threw is thrown here then. An item may call Run
    /// again (its thread keeps its number); apart from that one caller at a
    /// time.
    void Run(std::size_t count, const Item& work);

  private:
    // One call of Run, shared with the threads that join it: a thread that
    // comes late finds the items all taken and leaves, so that Run waits for
    // the items only.
    struct Batch {
        const Item* work = nullptr;
        std::size_t count = 0;
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> finished{0};  // ended or left out
        std::exception_ptr failure;            // under the pool's mutex
    };
    void Serve(int worker);
    void Take(Batch& batch, int worker);
    void RunHere(std::size_t count, const Item& work, int worker) const;

    const AfterFailure afterFailure_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    std::shared_ptr<Batch> batch_;
    std::size_t batches_ = 0;
    bool stop_ = false;
};

}  // namespace jov::platform
