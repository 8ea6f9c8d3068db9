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

}  // namespace jovmesh
