// ThreadSanitizer builds only (tools/test --tsan): the main thread is the
// OpenMP runtime's first thread. Under the sanitizer libomp runs with its
// tool interface on (the Archer tool), and libomp 14's end of a critical
// section reads the return address it keeps for the tool from thread slot 0,
// whatever thread ends the section. Slot 0 goes to the first thread that
// calls the runtime; when that was a worker (a pool thread that loaded a
// model) and it ended, the slot is empty and the next critical section on
// another thread crashed in the runtime (the window tests' orientation of a
// small model, hullwrap's critical section). Asked here, before main and
// before any thread of ours, the main thread takes the slot and keeps it for
// the process's life.
extern "C" int omp_get_max_threads(void);

namespace {

struct TakeSlotZero {
    TakeSlotZero() { omp_get_max_threads(); }
} g_takeSlotZero;

}  // namespace
