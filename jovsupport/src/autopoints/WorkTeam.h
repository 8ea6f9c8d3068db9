#pragma once
// Threads that run batches of independent work for a serial caller, or
// work through items beside it, and sleep in between: a caller that hands
// out work now and then waits for the work only, and idle threads take no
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

namespace JovSupport {

/// Items that a team works through beside its caller (WorkTeam::Post), in
/// order, on its threads only. The caller may run any item not yet begun
/// itself or wait for one begun (Finish), and leave those not begun to
/// nobody (Drop). What an item throws is dropped.
class BackgroundWork {
  public:
    /// The team's threads take the items from first on.
    BackgroundWork(std::size_t count, std::function<void(std::size_t)> work, std::size_t first = 0);
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    /// Runs item i here unless a thread has begun it; returns once it has
    /// ended. An item runs once however it is reached.
    void Finish(std::size_t i);
    /// The same, waiting at most patience for an item that a thread has
    /// begun: whether the item has ended.
    bool Finish(std::size_t i, std::chrono::microseconds patience);
    /// The team's threads begin no more items.
    void Drop() { next_.store(count_); }

  private:
    friend class WorkTeam;
    // Whether items are left for the team's threads.
    bool Left() const { return next_.load() < count_; }
    // Claims the next item that nobody has begun for a team thread; false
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

class WorkTeam {
  public:
    /// A team of threads in all, the caller's included (one or fewer: the
    /// caller alone).
    explicit WorkTeam(int threads);
    ~WorkTeam();
    WorkTeam(const WorkTeam&) = delete;
    WorkTeam& operator=(const WorkTeam&) = delete;

    /// Threads in all, the caller's included.
    int Size() const { return static_cast<int>(workers_.size()) + 1; }

    /// Runs work(i) for every i below count on the team's threads and this
    /// one, and returns once all have run; the first exception that one of
    /// them threw is thrown here then.
    void Run(std::size_t count, const std::function<void(std::size_t)>& work);

    /// Hands count items of work to the team's threads and returns at once;
    /// they take them from item first on (those before are left to Finish),
    /// between the batches of Run, which come first. It replaces the work
    /// that the team held, whose items not begun its threads leave. Without
    /// other threads nothing runs until Finish.
    std::shared_ptr<BackgroundWork> Post(std::size_t count, std::function<void(std::size_t)> work,
                                         std::size_t first = 0);

  private:
    // One call of Run: a thread that comes late finds its items all taken
    // and leaves it, so that Run waits for the items only.
    struct Batch {
        const std::function<void(std::size_t)>* work = nullptr;
        std::size_t count = 0;
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> finished{0};
        std::exception_ptr failure;  // under the team's mutex
    };
    void Serve();
    void Take(Batch& batch);

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    std::shared_ptr<Batch> batch_;
    std::shared_ptr<BackgroundWork> background_;
    // Read between background items, which give way to a new batch.
    std::atomic<std::size_t> batches_{0};
    std::atomic<bool> stop_{false};
};

}  // namespace JovSupport
