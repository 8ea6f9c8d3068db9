#pragma once
// Runs one call in a child process of its own and reports its time, its CPU
// time (user and system, all threads) and its peak memory: the resident-set high-water mark
// (getrusage ru_maxrss) minus the resident size just before the call (/proc/self/statm), so what
// the parent built beforehand (the mesh) does not count.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace jov::bench {

struct ChildReport {
    double seconds = -1;
    double cpuSeconds = -1;
    double peakMiB = -1;
};

inline double CpuSeconds(const rusage& u) {
    const auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

inline long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

/// seconds < 0 when the child failed.
template <class Call>
ChildReport RunInChild(Call&& call) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const long before = ResidentKiB();
        rusage startUsage{};
        getrusage(RUSAGE_SELF, &startUsage);
        const auto start = std::chrono::steady_clock::now();
        call();
        const auto end = std::chrono::steady_clock::now();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        ChildReport r;
        r.seconds = std::chrono::duration<double>(end - start).count();
        r.cpuSeconds = CpuSeconds(usage) - CpuSeconds(startUsage);
        r.peakMiB = static_cast<double>(usage.ru_maxrss - before) / 1024.0;
        if (write(fds[1], &r, sizeof r) != sizeof r) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    ChildReport r;
    if (pid > 0) {
        if (read(fds[0], &r, sizeof r) != sizeof r) r = {};
        int status = 0;
        waitpid(pid, &status, 0);
    }
    close(fds[0]);
    return r;
}

}  // namespace jov::bench
