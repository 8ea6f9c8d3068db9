#pragma once
// The printer operations behind the exports: each runs one or more commands,
// reads the reply values by key and reports failures through the callback.
#include <cstdint>
#include <string>

#include "CommandProcs.h"

namespace Jov::Connect {

/// The most access points a search for one network asks for.
inline constexpr int kMaxApSearch = 64;

/// Model identifiers whose receive buffer is asked with command 503.
inline constexpr const char* kModelIdAV120 = "MZPRQMTC3KVL00001";
inline constexpr const char* kModelIdAV150 = "MZPRQMT93KVL00001";
inline constexpr const char* kModelIdVemmo = "MZPRQMT43KVL00001";

class CommandProcedures {
  public:
    CommandProcedures(IConnect* connection, ProcErrorCallback callback)
        : connection(connection), errorCallback(std::move(callback)) {}

    // Wi-Fi access points.
    int GetApCount();
    Texts ListAps(int count);
    Texts GetApList();
    bool GetApAttribute(std::string ssid, std::string& c, std::string& s);
    bool ConnectAp(std::string ssid, std::string key);
    bool DisconnectAp();
    bool QueryWifiState();
    bool GetWifiConnectState();
    std::string GetWifiValue(std::string selector);
    bool IsconnectedAp(std::string& ssid, std::string& ip);

    // Printer queries.
    void GetLedUseTime(std::string& out);
    std::string GetLCMPanelVersion();
    std::string GetAndroidVersion();
    std::string GetMacAddressLan();
    std::string GetMacAddressWifi();
    void GetLSULaserPWMvalues(std::string* out5);
    void GetLSUFlashParameter(std::string* out6);
    void GetLSUFlashParameterAV150(std::string* out14);
    void GetPDSensorData(int index, std::string& setValue, std::string& laserPower);

    // Job records and totals.
    void GetCurrJobIndexAndTotalSize(int& index, int& totalSize);
    void GetJobCounter(int& w, int& x, int& y, int& z, int& k);
    void GetJobInfo1(int jobIndex, int& x, int& y, int& z, int& l, std::string& r);
    void GetJobInfo2(int jobIndex, int& p, int& t, int& k, int& q);
    void GetJobInfo3(int jobIndex, float& e, int& r, int& h, float& a);
    void GetJobInfo4(int jobIndex, int& v, std::string* out6);
    int GetLastUpdatedIndex();
    void SetLastUpdatedIndex(int index);
    void GetTotalLayerAndTime(int& layers, int& time);

    // Firmware, warm-up and buffer size.
    void SetFWUpdateFileInfoEngine(std::uint32_t size, std::string text);
    std::string StartFWUpdateFileInfoLCM(std::uint32_t size, std::string text);
    std::string FinishFWUpdateFileInfoLCM();
    void SkipSLAWarmup();
    std::uint64_t QueryUInt64(int commandNumber);
    std::uint64_t QueryBufferSize(std::string modelId);

    // Sensors and capabilities.
    int GetSensorStatusAV120(bool* flags13);
    int GetTankType();
    bool GetRepositionProcessing();
    bool IsOpenModeSupported();

  private:
    /// Runs one command in the common frame; the callable reads the values
    /// when the result is 0. Returns the proc's result (0, 1 or 29).
    template <typename Read>
    int RunCommand(int number, const Texts& parameters, Read&& read, bool report = true);
    void Report(int number, int code) const {
        if (errorCallback && code != 0) errorCallback(number, code);
    }

    IConnect* connection;
    ProcErrorCallback errorCallback;
};

}  // namespace Jov::Connect
