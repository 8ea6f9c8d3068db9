// The exports called by a thread that outlives main's return and by an exit
// handler that runs after the library's own exit-time work: the library's
// objects must still be there. Exits 0 when every late call returned; a call
// into destroyed objects crashes (or is reported by AddressSanitizer).
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "jovconfig/JovConfig.h"

namespace {

std::string g_folder;
std::atomic<long> g_calls{0};
std::atomic<bool> g_stop{false}, g_stopped{false};

void CallEverything() {
    jov_wchar wide[256];
    char narrow[256];
    getSettingsKeyString(wide, 256);
    setSettingsRegistry(u"LateValue", u"1");
    getSettingsRegistry(wide, 256, u"LateValue", u"");
    getSystemSettings(u"SN", wide, 256);
    setPrinterSettings("IPAddress", "127.0.0.1");
    getPrinterSettings("IPAddress", narrow, 256);
    setSlicerFlags("IsStlBroken", 1);
    getWifiSettings("SSID", narrow, 256);
    getConfigWrapperType();
    setConfigWrapperType(1);
    ++g_calls;
}

void AtExit() {
    // Runs after the exit-time destructors of the library's first-use objects.
    CallEverything();
    // The thread stops calling before the folder goes, or it would write it anew.
    g_stop = true;
    while (!g_stopped) std::this_thread::yield();
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
    std::fflush(stdout);
}

}  // namespace

int main() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "jovconfig-exit-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 2;
    g_folder = pattern;
    setenv("JOV_REGISTRY_DIR", (g_folder + "/registry").c_str(), 1);
    setenv("JOV_DATA_DIR", (g_folder + "/data").c_str(), 1);
    std::atexit(AtExit);  // before any object of the library exists
    std::thread([] {
        while (!g_stop) CallEverything();
        g_stopped = true;
    }).detach();
    while (g_calls < 20) std::this_thread::yield();
    std::printf("%ld calls before main returned\n", g_calls.load());
    return 0;
}
