#pragma once
// The process's own figures that the benchmarks report: resident memory
// from /proc/self/status, its peak, and the CPU time of all threads.
#include <sys/resource.h>

#include <fstream>
#include <string>

namespace jov::bench {

/// A memory field of /proc/self/status ("VmRSS:", "VmHWM:") in MiB; 0 when
/// it is missing.
inline double StatusMiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            double kb = 0;
            in >> kb;
            return kb / 1024;
        }
    }
    return 0;
}

/// Peak resident memory since the start or the last reset, in MiB.
inline double PeakMemoryMiB() {
    return StatusMiB("VmHWM:");
}

/// Resets the peak (VmHWM) to the present resident size.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// CPU seconds of every thread of the process so far.
inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace jov::bench
