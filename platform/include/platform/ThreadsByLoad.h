#pragma once
// While it lives, OpenMP regions started from this thread take the process's
// team (TeamThreads, decided once), never more than they would have taken.
// For code that links OpenMP; the previous settings come back.
#include <omp.h>

#include <algorithm>

#include "platform/FreeThreads.h"

namespace jov::platform {

class ThreadsByLoad {
  public:
    ThreadsByLoad() : dynamic_(omp_get_dynamic()), threads_(omp_get_max_threads()) {
        omp_set_dynamic(0);
        omp_set_num_threads(std::clamp(TeamThreads(), 1, std::max(1, threads_)));
    }
    ~ThreadsByLoad() {
        omp_set_num_threads(threads_);
        omp_set_dynamic(dynamic_);
    }
    ThreadsByLoad(const ThreadsByLoad&) = delete;
    ThreadsByLoad& operator=(const ThreadsByLoad&) = delete;

  private:
    int dynamic_;
    int threads_;
};

}  // namespace jov::platform
