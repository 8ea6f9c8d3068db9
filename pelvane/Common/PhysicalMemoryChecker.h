#pragma once
// Whether an allocation leaves at least 500 MiB of physical memory free.
// Byte counts are 64-bit, so requests of 4 GiB and more are judged right.
#include <cstdint>

class ComputerInfo;

namespace PhysicalMemoryChecker {

/// Asks the machine for the available memory, and the process for the room
/// its limits (RLIMIT_AS, RLIMIT_DATA) leave; both must pass.
bool IsMemorySufficient(std::uint64_t bytes);
/// The same against a given source of memory figures (tests).
bool IsMemorySufficient(std::uint64_t bytes, ComputerInfo& info);
/// Whole mebibytes: true when available >= required + 500.
bool IsMemorySufficientMiB(std::uint64_t requiredMiB, std::uint64_t availableMiB);

/// Bytes of one 32-bit layer image and of count triangles (72 bytes each).
std::uint64_t ImageBytes(std::uint64_t width, std::uint64_t height);
std::uint64_t TriangleBytes(std::uint64_t count);

}  // namespace PhysicalMemoryChecker
