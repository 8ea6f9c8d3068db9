// A stand-in for the printer connection library with the exports the
// connection binding's tests drive, plus a few controls of its own
// ("FakeConnect_" names) to set up each case.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <pthread.h>

#include "platform/Export.h"

namespace {

// These counters and callbacks are shared by the exports and the controls, and they are atomic so
// that one thread can read them while another is inside an export. They last as long as the loaded
// library, and initialCalls is never reset.
std::atomic<int> initialCalls{0};
std::atomic<int> apFailures{0};
std::atomic<int> apFailureCode{-1};
std::atomic<int> apTries{0};
std::atomic<int> reportedCount{3};
std::atomic<unsigned long> lastCallThread{0};
std::atomic<bool (*)()> cancelCallback{nullptr};
std::atomic<void (*)(int, int)> updateCallback{nullptr};
std::atomic<void (*)()> startCallback{nullptr};
std::atomic<int> blocksSent{0};

void NoteThread() {
    lastCallThread = static_cast<unsigned long>(pthread_self());
}

}  // namespace

JOV_API int API_Initial() {
    ++initialCalls;
    return 0;
}

JOV_API int API_GetApList(char** names, int* count, int textLength) {
    NoteThread();
    ++apTries;
    // Each failing call uses up one planned failure and leaves names and count untouched. After
    // FakeConnect_SetApFailures(2, 7), two calls return 7, the third succeeds and apTries is 3.
    if (apFailures > 0) {
        --apFailures;
        return apFailureCode;
    }
    const int found = reportedCount;
    // On entry *count is the room in names; on return it is the number found, which can be larger.
    // With 3 found and room for 2, ap-0 and ap-1 are written and *count becomes 3.
    for (int i = 0; i < found && i < *count; ++i) {
        std::snprintf(names[i], static_cast<std::size_t>(textLength), "ap-%d", i);
    }
    *count = found;
    return 0;
}

JOV_API int API_GetDeviceList(int, char** ids, int* count, int textLength, int) {
    NoteThread();
    const int found = reportedCount;
    for (int i = 0; i < found && i < *count; ++i) {
        std::snprintf(ids[i], static_cast<std::size_t>(textLength), "SN%03d", i);
    }
    *count = found;
    return 0;
}

// Fills the whole 128-byte buffer without a terminating zero.
JOV_API int API_GetNickName(char* out) {
    NoteThread();
    std::memset(out, 'n', 128);
    return 0;
}

JOV_API int API_GetMacAddressLan(char*) {
    return 5;
}

JOV_API int API_GetResinInfo2(int* a, int* b, char* t3, int* d, char* t5) {
    *a = 1;
    *b = 2;
    // The caller's buffer needs at least 8 bytes, the terminating zero included.
    std::strcpy(t3, "L_CLEAR");
    *d = 7;
    t5[0] = '\0';
    return 0;
}

JOV_API void API_RegisterSendDataCancelCallback(bool (*callback)()) {
    cancelCallback = callback;
}

JOV_API void API_RegisterSendDataUpdateCallback(void (*callback)(int, int)) {
    updateCallback = callback;
}

JOV_API void API_RegisterSendDataStartCallback(void (*callback)()) {
    startCallback = callback;
}

// Sends 50 blocks of 10 ms, asking the cancel callback before each; 0 when
// all were sent, 20 when cancelled.
JOV_API int API_SendPrintFile(const char16_t* path, void (*progress)(float)) {
    NoteThread();
    if (path == nullptr || path[0] == 0) {
        return 4;
    }
    if (auto start = startCallback.load()) start();
    // A rejected path returns before this reset, so the count of the previous send stays readable.
    blocksSent = 0;
    for (int block = 0; block < 50; ++block) {
        // The callback is loaded anew for every block, so one registered during a send takes
        // effect at the next block. Cancelling at the third question leaves blocksSent at 2.
        auto cancel = cancelCallback.load();
        if (cancel != nullptr && cancel()) {
            return 20;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ++blocksSent;
        // Progress is a percentage: 2 after the first block, 100 after the fiftieth.
        if (progress != nullptr) progress(2.0f * (block + 1));
        if (auto update = updateCallback.load()) update(50, block + 1);
    }
    return 0;
}

JOV_API int FakeConnect_InitialCalls() {
    return initialCalls;
}

JOV_API void FakeConnect_SetApFailures(int failures, int code) {
    apFailures = failures;
    apFailureCode = code;
    apTries = 0;
}

JOV_API int FakeConnect_ApTries() {
    return apTries;
}

JOV_API void FakeConnect_SetReportedCount(int count) {
    reportedCount = count;
}

// Gives 0 until an export that calls NoteThread has run.
JOV_API unsigned long FakeConnect_LastCallThread() {
    return lastCallThread;
}

JOV_API int FakeConnect_BlocksSent() {
    return blocksSent;
}
