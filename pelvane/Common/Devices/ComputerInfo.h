#pragma once
// Physical memory of the machine, in mebibytes (64-bit counts).
#include <cstdint>

class ComputerInfo {
  public:
    virtual ~ComputerInfo() = default;
    virtual std::uint64_t GetTotalPhysicalMemory() = 0;
    virtual std::uint64_t GetAvailablePhysicalMemory() = 0;
};

/// Answers from the system's memory status; 0 when it cannot be read.
class ComputerInfoWin : public ComputerInfo {
  public:
    std::uint64_t GetTotalPhysicalMemory() override;
    /// Also logs the number followed by "(mb)".
    std::uint64_t GetAvailablePhysicalMemory() override;
};
