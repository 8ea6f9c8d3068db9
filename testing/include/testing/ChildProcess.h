#pragma once
// Runs the test program itself once more, as a child process with some
// environment entries changed (processor features masked, thread counts),
// so that a test can compare what the child computes with its own result.
#include <chrono>
#include <string>
#include <vector>

namespace jov::testing {

struct ChildResult {
    bool finished = false;  // ended by itself within the bound
    int exitCode = -1;      // when finished and not ended by a signal
    std::string output;     // standard output and standard error, interleaved
};

/// This program (/proc/self/exe) with `arguments`, in this environment with
/// `environment` ("NAME=value") set over it. A child still running after
/// `bound` is killed and reported as not finished.
ChildResult RunThisProgram(const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment,
                           std::chrono::milliseconds bound);

}  // namespace jov::testing
