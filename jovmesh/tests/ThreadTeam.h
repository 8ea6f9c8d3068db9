#pragma once
// Runs a test's scope with a chosen OpenMP team and parallel threshold, so
// that small meshes can take the library's threaded paths too.
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <optional>

#include "ParallelLoops.h"

namespace jovmesh::test {

/// Sets the team size and the threshold for its lifetime, then puts both back.
class ThreadTeam {
  public:
    ThreadTeam(int threads, std::int64_t threshold)
        : threadsBefore_(omp_get_max_threads()), thresholdBefore_(parallelThreshold()) {
        omp_set_num_threads(threads);
        setParallelThreshold(threshold);
    }
    ~ThreadTeam() {
        omp_set_num_threads(threadsBefore_);
        setParallelThreshold(thresholdBefore_);
    }
    ThreadTeam(const ThreadTeam&) = delete;
    ThreadTeam& operator=(const ThreadTeam&) = delete;

  private:
    int threadsBefore_;
    std::int64_t thresholdBefore_;
};

/// A test run once per team size (the parameter), small meshes on the team.
class TeamSizeTest : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override { team_.emplace(GetParam(), 1000); }
    void TearDown() override { team_.reset(); }

  private:
    std::optional<ThreadTeam> team_;
};

}  // namespace jovmesh::test
