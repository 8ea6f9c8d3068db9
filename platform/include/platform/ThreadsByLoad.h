#pragma once
// While it lives, OpenMP regions started from this thread take only the
// threads the machine's load leaves free (the runtime's dynamic
// adjustment), so parallel phases do not queue behind other work on a busy
// machine. For code that links OpenMP; the previous setting comes back.
#include <omp.h>

namespace jov::platform {

class ThreadsByLoad {
  public:
    ThreadsByLoad() : previous_(omp_get_dynamic()) { omp_set_dynamic(1); }
    ~ThreadsByLoad() { omp_set_dynamic(previous_); }
    ThreadsByLoad(const ThreadsByLoad&) = delete;
    ThreadsByLoad& operator=(const ThreadsByLoad&) = delete;

  private:
    int previous_;
};

}  // namespace jov::platform
