/*
 * Supplies plain functions that the tests hand over as callbacks and records each call in globals
 * the tests read afterwards. Printing information goes into one Readings per callback, which
 * ClearReadings empties under its lock.
 */
#include "ExportsTestSupport.h"

namespace JovConnectTest {

std::vector<float> g_progress;
std::atomic<int> g_cancelAfter{-1};
std::vector<std::pair<int, int>> g_updates;
int g_starts = 0;
std::vector<std::pair<int, int>> g_errors;

void OnProgress(float p) {
    g_progress.push_back(p);
}
bool OnCancel() {
    // A negative limit never cancels; with 2, the answer is true once two progress values are
    // recorded.
    return g_cancelAfter >= 0 && static_cast<int>(g_progress.size()) >= g_cancelAfter;
}
void OnUpdate(int total, int sent) {
    g_updates.emplace_back(total, sent);
}
void OnStart() {
    ++g_starts;
}
void OnError(int command, int code) {
    g_errors.emplace_back(command, code);
}

Readings g_first, g_second;

void OnFirstInfo(int result, const char* serial, int layers, int time) {
    g_first.Add(result, serial, layers, time);
    // The exchange clears the flag, so the callback removes itself just once, after its reading is
    // stored.
    if (g_first.removeSelf.exchange(false)) {
        g_first.removeResult = API_UnregisterPrintingInfoCallback(&OnFirstInfo);
    }
}
void OnSecondInfo(int result, const char* serial, int layers, int time) {
    g_second.Add(result, serial, layers, time);
}

void ClearReadings() {
    for (Readings* r : {&g_first, &g_second}) {
        std::lock_guard lock(r->mutex);
        r->seen.clear();
        r->threads.clear();
        r->removeSelf = false;
        r->removeResult = -100;
    }
}

}  // namespace JovConnectTest
