// Linked into each program (not into libraries): runs before any library's
// initialisation, so the OpenMP runtime starts with the settings it records.
#include "platform/FreeThreads.h"

namespace {

void StartQuietly(int, char** argv, char** environment) {
    jov::platform::StartProcessQuietly(argv, environment);
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const kStartQuietly)(int, char**,
                                                                          char**) = StartQuietly;

}  // namespace
