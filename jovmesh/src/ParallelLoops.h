#pragma once
// When the library's loops start a team of threads.
#include <cstdint>

namespace jovmesh {

/// Loops over fewer items than this run on the calling thread alone: waking
/// a team costs more than it saves, most of all on a busy machine. 500,000
/// unless set otherwise.
std::int64_t parallelThreshold();
/// Sets the threshold (tests lower it to run small meshes on the team).
void setParallelThreshold(std::int64_t items);

/// While it lives, the parallel regions started from this thread run on it
/// alone; the thread's previous team size comes back after. For the passes
/// that a team does not speed up: between their short parallel loops the
/// idle team would spin through the serial work and cost several times the
/// CPU time of one thread.
class OneThreadLoops {
  public:
    OneThreadLoops();
    ~OneThreadLoops();
    OneThreadLoops(const OneThreadLoops&) = delete;
    OneThreadLoops& operator=(const OneThreadLoops&) = delete;

  private:
    int previous_;
};

}  // namespace jovmesh
