#pragma once
// Large allocations of the whole process in transparent huge pages. Where the
// kernel gives huge pages only to memory that asks for them (the "madvise"
// mode), every large block malloc hands out, the OpenGL driver's buffer
// storage among them, is mapped a 4 KiB page at a time as it is first
// written: for the tens of megabytes of a large model that costs more than
// the copy that fills them. glibc's malloc asks for huge pages when its
// glibc.malloc.hugetlb tunable is 1; tunables are read when a process
// starts, so the program starts itself again with it set (same process id,
// arguments and environment). GLIBC_TUNABLES=glibc.malloc.hugetlb=0 keeps
// the first run, for example under a tool that must not see an exec.
#include <optional>
#include <string>
#include <string_view>

/// The GLIBC_TUNABLES value to start again with, or nothing: when the
/// kernel's transparent huge page mode (the text of
/// /sys/kernel/mm/transparent_hugepage/enabled, the mode in use in
/// brackets) is not "madvise", or when current (the present value, null when
/// unset) already sets glibc.malloc.hugetlb: a value the user gave stands.
std::optional<std::string> HugePageMallocTunables(std::string_view thpModes, const char* current);

/// Replaces the process by a new run of the same program with the same
/// arguments and the tunables above, when they give any. Returns only when
/// no new run is needed or starting it failed (the process goes on as it
/// is). Call before any thread is started.
void RestartWithHugePageMalloc();
