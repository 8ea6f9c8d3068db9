#pragma once
// The walk's team: threads that sleep between its batches (the platform's
// pool), where a failing item leaves every other item of its batch to run.
#include <cstddef>
#include <functional>

#include "platform/SleepingPool.h"

namespace JovSupport {

class WorkTeam {
  public:
    /// A team of threads in all, the caller's included (one or fewer: the
    /// caller alone).
    explicit WorkTeam(int threads) : pool_(threads, jov::platform::AfterFailure::kRunTheRest) {}

    /// Threads in all, the caller's included.
    int Size() const { return pool_.Threads(); }

    /// Runs work(i) for every i below count on the team's threads and this
    /// one, and returns once all have run; the first exception that one of
    /// them threw is thrown here then.
    void Run(std::size_t count, const std::function<void(std::size_t)>& work) {
        pool_.Run(count, [&work](std::size_t i, int) { work(i); });
    }

  private:
    jov::platform::SleepingPool pool_;
};

}  // namespace JovSupport
