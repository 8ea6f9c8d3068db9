/*
 * Reports memory in whole mebibytes: the shift by 20 divides the probe's byte counts and drops the
 * remainder, so 1,048,575 bytes give 0.
 */
#include "Common/Devices/ComputerInfo.h"

#include <QDebug>

#include "platform/SystemProbe.h"

std::uint64_t ComputerInfoWin::GetTotalPhysicalMemory() {
    return jov::platform::TotalPhysicalMemoryBytes() >> 20;
}

std::uint64_t ComputerInfoWin::GetAvailablePhysicalMemory() {
    const std::uint64_t available = jov::platform::AvailablePhysicalMemoryBytes() >> 20;
    qInfo().noquote() << QStringLiteral("%1(mb)").arg(available);
    return available;
}
