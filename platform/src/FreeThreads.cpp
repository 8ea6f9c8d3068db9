/*
 * Sizes the process's thread team from the processors it may use and the threads running elsewhere
 * on the machine. TeamThreads decides once and keeps the answer, since the load changes from
 * moment to moment. StartProcessQuietly records that decision in the environment and executes the
 * program again, so that the second start takes the recorded team and does not read the load anew.
 */
#include "platform/FreeThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace jov::platform {

// Takes one core off for each thread running outside this process, but leaves at least one: 8
// cores with 6 running, 1 of them here, give 8 - 5 = 3.
int FreeThreadsOf(int cores, int runningOnMachine, int runningHere) {
    cores = std::max(1, cores);
    const int others = std::max(0, runningOnMachine - std::max(0, runningHere));
    return std::clamp(cores - others, 1, cores);
}

// The share is 2 * cores^2 / (cores + others), rounded to nearest and kept between half the cores
// (rounded up) and all of them. With 8 cores, 8 other threads still give 8, 12 give 128 / 20 = 6,
// and 24 or more give the floor of 4.
int TeamThreadsOf(int cores, int runningOnMachine, int runningHere) {
    cores = std::max(1, cores);
    const long others = std::max(0, runningOnMachine - std::max(1, runningHere));
    const long share = (2L * cores * cores + (cores + others) / 2) / (cores + others);
    return static_cast<int>(std::clamp<long>(share, (cores + 1) / 2, cores));
}

int ProcessorsHere() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts processors this thread may run on, which can be fewer than the
    // machine has, as under taskset.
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
    // Each stat file is opened relative to this descriptor, which belongs to tasks and is closed
    // with it.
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
    // With the load unknown the machine counts as idle.
    if (machine < 0) return cores;
    const int here = RunningThreadsHere();
    // Unknown here: at least the caller runs.
    return FreeThreadsOf(cores, machine, here < 0 ? 1 : std::max(1, here));
}

namespace {

// The team recorded for this process: "<pid>:<threads>", so that a child
// that inherits the environment decides its own.
constexpr const char* kTeamVariable = "JOV_PROCESS_TEAM";

std::atomic<int> g_loadReads{0};

int DecideTeam() {
    const int cores = ProcessorsHere();
    g_loadReads.fetch_add(1, std::memory_order_relaxed);
    const int machine = RunningThreadsOnMachine();
    if (machine < 0) return cores;
    const int here = RunningThreadsHere();
    return TeamThreadsOf(cores, machine, here < 0 ? 1 : std::max(1, here));
}

int RecordedTeam() {
    const char* text = std::getenv(kTeamVariable);
    if (!text) return 0;
    long pid = 0, threads = 0;
    // execve keeps the process id, so the record matches after the restart, while a forked child
    // has another id and decides for itself.
    if (std::sscanf(text, "%ld:%ld", &pid, &threads) != 2 || pid != static_cast<long>(getpid()))
        return 0;
    // A record above the processors now allowed is refused; 0 means no usable record.
    return threads >= 1 && threads <= ProcessorsHere() ? static_cast<int>(threads) : 0;
}

}  // namespace

int TeamThreads() {
    // Initialised once even when several threads call at the same time; the others wait for the
    // result.
    static const int team = [] {
        const int recorded = RecordedTeam();
        return recorded > 0 ? recorded : DecideTeam();
    }();
    return team;
}

int TeamLoadReads() {
    return g_loadReads.load(std::memory_order_relaxed);
}

void StartProcessQuietly(char** argv, char** environment) {
    // Runs before the C library has taken the environment over, so setenv
    // would be lost: the program starts again with the additions instead.
    if (!argv || !argv[0] || !environment) return;
    std::size_t count = 0;
    for (; environment[count]; ++count) {
        const char* entry = environment[count];
        if (std::strncmp(entry, "OMP_WAIT_POLICY=", 16) == 0 ||
            std::strncmp(entry, "GOMP_SPINCOUNT=", 15) == 0)
            return;  // the caller's choice, or the start again
    }
    char team[64];
    std::snprintf(team, sizeof team, "%s=%ld:%d", kTeamVariable, static_cast<long>(getpid()),
                  TeamThreads());
    char policy[] = "OMP_WAIT_POLICY=passive";
    // Copies the pointers only; policy and team live on this stack, which suffices because execve
    // copies the strings.
    std::vector<char*> added(environment, environment + count);
    for (auto it = added.begin(); it != added.end();)
        it = std::strncmp(*it, "JOV_PROCESS_TEAM=", 17) == 0 ? added.erase(it) : it + 1;
    // This entry also ends the cycle: the restarted program finds it in the loop above and
    // returns.
    added.push_back(policy);
    added.push_back(team);
    added.push_back(nullptr);
    execve("/proc/self/exe", argv, added.data());
    // Not started again (no /proc): the runtime spins as it would.
}

}  // namespace jov::platform
