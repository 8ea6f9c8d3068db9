#pragma once
// Threads that run batches of independent items for a serial caller, or
// work through items beside it, and sleep in between: a caller that hands
// out work now and then waits for its items only, and idle threads take no
// processor time from it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace jov::platform {

/// Items that a pool works through beside its caller (SleepingPool::Post),
/// in order, on its threads only. The caller may run any item not yet begun
/// itself or wait for one begun (Finish), and leave those not begun to
/// nobody (Drop). What an item throws is dropped.
class BackgroundWork {
  public:
    /// The pool's threads take the items from first on.
    BackgroundWork(std::size_t count, std::function<void(std::size_t)> work, std::size_t first = 0);
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    /// Runs item i here unless a thread has begun it; returns once it has
    /// ended. An item runs once however it is reached.
    void Finish(std::size_t i);
    /// The same, waiting at most patience for an item that a thread has
    /// begun: whether the item has ended.
    bool Finish(std::size_t i, std::chrono::microseconds patience);
    /// The pool's threads begin no more items.
    void Drop() { next_.store(count_); }

  private:
    friend class SleepingPool;
    // Whether items are left for the pool's threads.
    bool Left() const { return next_.load() < count_; }
    // Claims the next item that nobody has begun for a pool thread; false
    // when none is left.
    bool Claim(std::size_t& i);
    // Runs item i if nobody has begun it.
    bool RunOnce(std::size_t i);
    // Runs the claimed item i.
    void RunClaimed(std::size_t i);

    const std::size_t count_;
    const std::function<void(std::size_t)> work_;
    std::atomic<std::size_t> next_;
    // By item: 0 waiting, 1 begun, 2 ended.
    std::unique_ptr<std::atomic<unsigned char>[]> state_;
};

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
    /// One item that needs no thread number.
    using PlainItem = std::function<void(std::size_t item)>;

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
    /// The same for items without a thread number.
    void Run(std::size_t count, const PlainItem& work);

    /// Hands count items of work to the pool's threads and returns at once;
    /// they take them from item first on (those before are left to Finish),
    /// between the batches of Run, which come first. It replaces the work
    /// that the pool held, whose items not begun its threads leave. Without
    /// other threads nothing runs until Finish.
    std::shared_ptr<BackgroundWork> Post(std::size_t count, PlainItem work, std::size_t first = 0);

  private:
    // One call of Run, shared with the threads that join it: a thread that
    // comes late finds the items all taken and leaves, so that Run waits for
    // the items only.
    struct Batch {
        const Item* work = nullptr;
        const PlainItem* plain = nullptr;  // instead of work
        std::size_t count = 0;
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> finished{0};  // ended or left out
        std::exception_ptr failure;            // under the pool's mutex
    };
    void Serve(int worker);
    void Take(Batch& batch, int worker);
    template <typename Work>
    void Take(Batch& batch, const Work& work, int worker);
    template <typename Work>
    void RunHere(std::size_t count, const Work& work, int worker) const;
    template <typename Work>
    void RunBatch(std::size_t count, const Work& work);

    const AfterFailure afterFailure_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    std::shared_ptr<Batch> batch_;
    std::shared_ptr<BackgroundWork> background_;
    // Read between background items, which give way to a new batch.
    std::atomic<std::size_t> batches_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace jov::platform
