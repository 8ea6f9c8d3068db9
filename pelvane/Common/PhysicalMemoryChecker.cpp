#include "Common/PhysicalMemoryChecker.h"

#include <QDebug>

#include "Common/Devices/ComputerInfo.h"

namespace PhysicalMemoryChecker {

bool IsMemorySufficientMiB(std::uint64_t requiredMiB, std::uint64_t availableMiB) {
    return availableMiB >= requiredMiB && availableMiB - requiredMiB >= 500;
}

bool IsMemorySufficient(std::uint64_t bytes, ComputerInfo& info) {
    const std::uint64_t required = bytes >> 20;
    qInfo() << "alloc(mb):" << required;
    return IsMemorySufficientMiB(required, info.GetAvailablePhysicalMemory());
}

bool IsMemorySufficient(std::uint64_t bytes) {
    ComputerInfoWin info;
    return IsMemorySufficient(bytes, info);
}

std::uint64_t ImageBytes(std::uint64_t width, std::uint64_t height) {
    return width * height * 4;
}

std::uint64_t TriangleBytes(std::uint64_t count) {
    return count * 72;
}

}  // namespace PhysicalMemoryChecker
