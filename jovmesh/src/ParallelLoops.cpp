/*
 * Holds one process-wide loop threshold, a relaxed atomic because no other data is published
 * through it, and a scope guard that saves, lowers and restores OpenMP's team size.
 */
#include "ParallelLoops.h"

#include <omp.h>

#include <atomic>

namespace jovmesh {
namespace {

std::atomic<std::int64_t> threshold{500000};

}  // namespace

std::int64_t parallelThreshold() {
    return threshold.load(std::memory_order_relaxed);
}

void setParallelThreshold(std::int64_t items) {
    threshold.store(items, std::memory_order_relaxed);
}

OneThreadLoops::OneThreadLoops() : previous_(omp_get_max_threads()) {
    omp_set_num_threads(1);
}

OneThreadLoops::~OneThreadLoops() {
    omp_set_num_threads(previous_);
}

}  // namespace jovmesh
