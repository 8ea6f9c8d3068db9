#include "Common/PhysicalMemoryChecker.h"

#include <QDebug>

#include <limits>

#include "Common/Devices/ComputerInfo.h"
#include "platform/SystemProbe.h"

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
    if (!IsMemorySufficient(bytes, info)) return false;
    // A process limited in what it may map (ulimit -v) gets no more than its
    // limit leaves, however much the machine has free.
    const std::uint64_t room = jov::platform::ProcessAddressRoomBytes();
    if (room == std::numeric_limits<std::uint64_t>::max()) return true;
    qInfo() << "address room(mb):" << (room >> 20);
    return IsMemorySufficientMiB(bytes >> 20, room >> 20);
}

std::uint64_t ImageBytes(std::uint64_t width, std::uint64_t height) {
    return width * height * 4;
}

std::uint64_t TriangleBytes(std::uint64_t count) {
    return count * 72;
}

}  // namespace PhysicalMemoryChecker
