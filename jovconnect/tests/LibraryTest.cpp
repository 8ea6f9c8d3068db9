// The shared library as the program loads it: before API_Initial every
// export answers -1, and no status thread outlives the library's unload.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "jovconnect/JovConnect.h"

namespace {

// Owns one dlopen reference. RTLD_LOCAL keeps the library's symbols out of the global scope, so
// the tests reach the exports through Get. Close clears the handle, which lets a test unload early
// and leaves the destructor nothing to do.
class Library {
  public:
    Library() : handle_(::dlopen(JOVCONNECT_LIBRARY, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() { Close(); }
    bool Loaded() const { return handle_ != nullptr; }
    void Close() {
        if (handle_) ::dlclose(handle_);
        handle_ = nullptr;
    }
    // F is the export's function type, taken from the header with decltype, so the arguments are
    // checked at compile time. The result is null if the name is not exported, and calling it then
    // would crash.
    template <typename F>
    F* Get(const char* name) {
        return reinterpret_cast<F*>(::dlsym(handle_, name));
    }

  private:
    void* handle_;
};

bool IsLoaded() {
    // RTLD_NOLOAD yields a handle only if the library is already in the process. That handle is
    // one more reference, so it is closed again; otherwise this check would itself keep the
    // library loaded.
    void* handle = ::dlopen(JOVCONNECT_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    if (handle) ::dlclose(handle);
    return handle != nullptr;
}

// Atomic because a library thread writes them while the test thread reads.
std::atomic<int> g_readings{0};
std::atomic<int> g_lastResult{-100};
void OnInfo(int result, const char*, int, int) {
    // Stored before the count goes up, so a test that has seen a reading also sees its result.
    g_lastResult = result;
    ++g_readings;
}

TEST(JovConnectLibrary, BeforeInitialEveryExportAnswersMinusOne) {
    // The library must start fresh: a copy still loaded could hold the object an earlier
    // API_Initial made.
    ASSERT_FALSE(IsLoaded());
    Library lib;
    ASSERT_TRUE(lib.Loaded()) << ::dlerror();
    // Fourteen buffers, as many as API_GetLSUFlashParameterAV150 takes, the widest call in the
    // table.
    char t[14][128] = {};
    char* list[] = {t[0], t[1]};
    // n[0] is 2 because it also tells the list exports how many buffers list has.
    int n[5] = {2, 0, 0, 0, 0};
    bool flag = false;
    float f = 0;
    const std::string data(30000, 'd');
    using Call = std::function<int()>;
// Pairs the export's name, for the failure message, with a lambda that looks it up and calls it.
// decltype only reads the declaration, so the test needs no link to the library.
#define JOV_CALL(name, ...)                                                \
    {                                                                      \
#name, [&] { return lib.Get<decltype(name)>(#name)(__VA_ARGS__); } \
    }
    // The lambdas capture by reference and run only in the loop below, sharing the buffers above.
    const std::vector<std::pair<const char*, Call>> calls = {
        JOV_CALL(API_SearchUSBDevice, &n[0]),
        JOV_CALL(API_GetDeviceList, 1, list, &n[0], 128, 10),
        JOV_CALL(API_GetDeviceInfo, t[0], 1, 0, 0),
        JOV_CALL(API_ChooseDevice, 1, 0),
        JOV_CALL(API_ConnectDeviceBySN, 1, "SN"),
        JOV_CALL(API_ConnectNetWorkDevice, "127.0.0.1"),
        JOV_CALL(API_SetUpdPort, 6014),
        JOV_CALL(API_GetPrinterInfo, t[0], t[1], t[2], t[3], t[4]),
        JOV_CALL(API_GetPrinterStatus, &n[0]),
        JOV_CALL(API_GetPrinterStatusWithErrorCode, &n[0], &n[1]),
        JOV_CALL(API_GetPrintingStatus, &n[0], &n[1], &n[2]),
        JOV_CALL(API_GetResinInfo, &n[0], &n[1], t[0], &n[2], t[1], t[2], t[3]),
        JOV_CALL(API_GetResinInfo2, &n[0], &n[1], t[0], &n[2], t[1]),
        JOV_CALL(API_GetTotalLayerAndTime, &n[0], &n[1]),
        JOV_CALL(API_GetTankType, &n[0]),
        JOV_CALL(API_GetSensorStatusAV120, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8],
                 t[9], t[10], t[11], t[12]),
        JOV_CALL(API_GetRepositionProcessing, &flag),
        JOV_CALL(API_IsOpenModeSupported, &flag),
        JOV_CALL(API_GetNickName, t[0]),
        JOV_CALL(API_SetNickName, "name"),
        JOV_CALL(API_GetAndroidVersion, t[0]),
        JOV_CALL(API_GetLCMPanelVersion, t[0]),
        JOV_CALL(API_GetMacAddressLan, t[0]),
        JOV_CALL(API_GetMacAddressWifi, t[0]),
        JOV_CALL(API_GetLedUseTime, t[0]),
        JOV_CALL(API_GetPDSensorData, 1, t[0], t[1]),
        JOV_CALL(API_GetLSULaserPWMvalues, t[0], t[1], t[2], t[3], t[4]),
        JOV_CALL(API_GetLSUFlashParameter, t[0], t[1], t[2], t[3], t[4], t[5]),
        JOV_CALL(API_GetLSUFlashParameterAV150, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                 t[8], t[9], t[10], t[11], t[12], t[13]),
        JOV_CALL(API_GetCurrJobIndexAndTotalSize, &n[0], &n[1]),
        JOV_CALL(API_GetJobCounter, &n[0], &n[1], &n[2], &n[3], &n[4]),
        JOV_CALL(API_GetJobInfo1, 1, &n[0], &n[1], &n[2], &n[3], t[0]),
        JOV_CALL(API_GetJobInfo2, 1, &n[0], &n[1], &n[2], &n[3]),
        JOV_CALL(API_GetJobInfo3, 1, &f, &n[0], &n[1], &f),
        JOV_CALL(API_GetJobInfo4, 1, &n[0], t[0], t[1], t[2], t[3], t[4], t[5]),
        JOV_CALL(API_GetLastUpdatedIndex, &n[0]),
        JOV_CALL(API_SetLastUpdatedIndex, 3),
        JOV_CALL(API_GetZCompensation, &flag),
        JOV_CALL(API_SetZCompensation, 1),
        JOV_CALL(API_GetLaserPower, &n[0]),
        JOV_CALL(API_SetLaserPower, 5),
        JOV_CALL(API_GetApList, list, &n[0], 128),
        JOV_CALL(API_GetApAttribute, "Lab", &n[0], &n[1]),
        JOV_CALL(API_ConnectAp, "Lab", "key"),
        JOV_CALL(API_DisconnectAp),
        JOV_CALL(API_IsconnectedAp, &flag, t[0], t[1]),
        JOV_CALL(API_SendPrintFile, u"/no/job.vxn", nullptr),
        JOV_CALL(API_SetFWUpdateFileInfo_Engine, 10, "x"),
        JOV_CALL(API_SendFWData, data.data(), 10),
        JOV_CALL(API_SkipSLAWarmup),
        JOV_CALL(API_StartFWUpdateFileInfo_LCM, 10, "x", t[0]),
        JOV_CALL(API_SendFWPanelData, data.data(), static_cast<int>(data.size())),
        JOV_CALL(API_FinishFWUpdateFileInfo_LCM, t[0]),
        JOV_CALL(API_SetFWUpdateFileInfo_Android, 10, 1, "x"),
        JOV_CALL(API_SendFWDataAndroid, data.data(), 10),
        JOV_CALL(API_StartFWUpgradeProcess),
        JOV_CALL(API_RegisterPrintingInfoCallback, &OnInfo, 1),
        JOV_CALL(API_UnregisterPrintingInfoCallback, &OnInfo),
    };
#undef JOV_CALL
    for (const auto& [name, call] : calls) EXPECT_EQ(call(), -1) << name;
    // The registrations do nothing.
    lib.Get<decltype(API_RegisterSendDataCancelCallback)>("API_RegisterSendDataCancelCallback")(
        nullptr);
    lib.Get<decltype(API_RegisterErrorCodeCallback)>("API_RegisterErrorCodeCallback")(nullptr);
    // The refused printing-info registration must not have started a thread that calls OnInfo.
    EXPECT_EQ(g_readings.load(), 0);

    // Created once; a second call keeps the object.
    ASSERT_EQ(lib.Get<decltype(API_Initial)>("API_Initial")(), 0);
    ASSERT_EQ(lib.Get<decltype(API_Initial)>("API_Initial")(), 0);
    // Result 2 means no device is chosen; -7 shows that the output is then left alone.
    int status = -7;
    EXPECT_EQ(lib.Get<decltype(API_GetPrinterStatus)>("API_GetPrinterStatus")(&status), 2);
    EXPECT_EQ(status, -7);
    EXPECT_EQ(lib.Get<decltype(API_SetUpdPort)>("API_SetUpdPort")(6015), 0);
}

TEST(JovConnectLibrary, NoStatusThreadOutlivesTheUnload) {
    Library lib;
    ASSERT_TRUE(lib.Loaded()) << ::dlerror();
    ASSERT_EQ(lib.Get<decltype(API_Initial)>("API_Initial")(), 0);
    // The counter is shared by the tests in this process, so it starts over here.
    g_readings = 0;
    ASSERT_EQ(lib.Get<decltype(API_RegisterPrintingInfoCallback)>(
                  "API_RegisterPrintingInfoCallback")(&OnInfo, 1),
              0);
    // Waits for three readings, at most 1000 steps of 5 ms, or about 5 seconds.
    for (int i = 0; i < 1000 && g_readings < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(g_readings.load(), 3);
    EXPECT_EQ(g_lastResult.load(), 2) << "no device chosen";
    lib.Close();
    // A leftover reference would keep the code mapped, and the check below would then say nothing
    // about unloading.
    ASSERT_FALSE(IsLoaded()) << "the library was unloaded";
    const int after = g_readings;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_readings.load(), after);
}

}  // namespace
