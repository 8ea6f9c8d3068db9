#pragma once
// The threads a parallel phase takes. A process decides its team once, from
// the processors it may run on and the threads other processes are running
// when it starts, and keeps it: the kernel shares the processors among all
// runnable threads, so a team smaller than its share of them only loses
// time, and checking the load before each phase costs more than it saves.
// Idle team threads sleep rather than spin (StartProcessQuietly), so a large
// team on a busy machine takes no processor time while it waits.

namespace jov::platform {

/// cores less the threads running elsewhere (running on the machine less
/// those running here), within 1 and cores.
int FreeThreadsOf(int cores, int runningOnMachine, int runningHere);

/// The team for a process on cores processors while runningOnMachine threads
/// run, runningHere of them its own: twice the share of the processors a
/// full team would get among the others' threads, cores² / (cores + others),
/// never below half the processors nor above all of them.
int TeamThreadsOf(int cores, int runningOnMachine, int runningHere);

/// The processors this process may run on (at least one).
int ProcessorsHere();

/// The kernel's count of runnable threads on the machine, or -1 when it
/// cannot be read.
int RunningThreadsOnMachine();

/// This process's threads that are running, the caller among them, or -1.
int RunningThreadsHere();

/// FreeThreadsOf the present counts; all processors when they cannot be read.
int FreeThreads();

/// TeamThreadsOf the counts at the process's first call (or those its start
/// recorded, StartProcessQuietly); the same number on every later call.
int TeamThreads();

/// How often this library has read the load for TeamThreads: at most once.
int TeamLoadReads();

/// Before the OpenMP runtime starts (from a program's pre-initialisation,
/// platform/ProcessStart): unless the environment names a wait policy, starts
/// the program again with idle OpenMP threads that sleep and the team decided
/// for the whole process, recorded for its libraries. Returns when the
/// environment had a policy or the start failed.
void StartProcessQuietly(char** argv, char** environment);

}  // namespace jov::platform
