#include "platform/FreeThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace jov::platform {

int FreeThreadsOf(int cores, int runningOnMachine, int runningHere) {
    cores = std::max(1, cores);
    const int others = std::max(0, runningOnMachine - std::max(0, runningHere));
    return std::clamp(cores - others, 1, cores);
}

int ProcessorsHere() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int RunningThreadsOnMachine() {
    // "0.52 0.58 0.59 3/219 2427": the fourth field is running/all.
    std::FILE* file = std::fopen("/proc/loadavg", "re");
    if (!file) return -1;
    double a = 0, b = 0, c = 0;
    int running = -1, all = 0;
    const int read = std::fscanf(file, "%lf %lf %lf %d/%d", &a, &b, &c, &running, &all);
    std::fclose(file);
    return read == 5 && running >= 0 ? running : -1;
}

int RunningThreadsHere() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return -1;
    const int folder = dirfd(tasks);
    int running = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        char path[300];
        std::snprintf(path, sizeof path, "%s/stat", entry->d_name);
        const int stat = openat(folder, path, O_RDONLY | O_CLOEXEC);
        if (stat < 0) continue;  // the thread has ended
        char text[512];
        const ssize_t size = ::read(stat, text, sizeof text - 1);
        close(stat);
        if (size <= 0) continue;
        text[size] = '\0';
        // "tid (name) S ...": the name may hold spaces and parentheses.
        const char* end = std::strrchr(text, ')');
        if (end && end[1] == ' ' && end[2] == 'R') ++running;
    }
    closedir(tasks);
    return running;
}

int FreeThreads() {
    const int cores = ProcessorsHere();
    const int machine = RunningThreadsOnMachine();
    if (machine < 0) return cores;
    const int here = RunningThreadsHere();
    // Unknown here: at least the caller runs.
    return FreeThreadsOf(cores, machine, here < 0 ? 1 : std::max(1, here));
}

}  // namespace jov::platform
