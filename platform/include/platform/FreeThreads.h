#pragma once
// The threads a parallel phase may take now: the processors this process
// may run on, less the threads of other processes that are running at this
// moment, at least one. Running threads are the kernel's count of runnable
// threads less this process's own, so a phase is not held back by the
// machine's past work, nor by its own threads still spinning after the last
// phase.

namespace jov::platform {

/// cores less the threads running elsewhere (running on the machine less
/// those running here), within 1 and cores.
int FreeThreadsOf(int cores, int runningOnMachine, int runningHere);

/// The processors this process may run on (at least one).
int ProcessorsHere();

/// The kernel's count of runnable threads on the machine, or -1 when it
/// cannot be read.
int RunningThreadsOnMachine();

/// This process's threads that are running, the caller among them, or -1.
int RunningThreadsHere();

/// FreeThreadsOf the present counts; all processors when they cannot be read.
int FreeThreads();

}  // namespace jov::platform
