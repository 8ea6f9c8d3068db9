#pragma once
// The walk's team: the platform's sleeping pool, whose items need no
// thread number here.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

#include "platform/SleepingPool.h"

namespace JovSupport {

/// Items that a team works through beside its caller (WorkTeam::Post).
using BackgroundWork = jov::platform::BackgroundWork;

class WorkTeam {
  public:
    /// A team of threads in all, the caller's included (one or fewer: the
    /// caller alone).
    explicit WorkTeam(int threads) : pool_(threads) {}

    /// Threads in all, the caller's included.
    int Size() const { return pool_.Threads(); }

    /// Runs work(i) for every i below count on the team's threads and this
    /// one, and returns once all have run; the first exception that one of
    /// them threw is thrown here then.
    void Run(std::size_t count, const std::function<void(std::size_t)>& work) {
        pool_.Run(count, work);
    }

    /// Hands count items of work to the team's threads and returns at once
    /// (SleepingPool::Post): they come after the batches of Run and replace
    /// the work that the team held.
    std::shared_ptr<BackgroundWork> Post(std::size_t count, std::function<void(std::size_t)> work,
                                         std::size_t first = 0) {
        return pool_.Post(count, std::move(work), first);
    }

  private:
    jov::platform::SleepingPool pool_;
};

}  // namespace JovSupport
