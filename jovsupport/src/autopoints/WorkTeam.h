#pragma once
// Threads that run batches of independent work for a serial caller and
// sleep between batches: a caller that hands out work now and then waits
// for the work only, and idle threads take no processor time from it.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace JovSupport {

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
    std::size_t batches_ = 0;
    bool stop_ = false;
};

}  // namespace JovSupport
