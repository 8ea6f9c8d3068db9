#pragma once
// The process-wide connecting object behind the exports: the device search
// and choice, the chosen connection, the status queries, the value procs, the
// Wi-Fi and query operations through CommandProcedures, the job senders and
// the firmware transfers. Every operation on the chosen connection holds the
// object's mutex; the device search and the callback registrations do not,
// so a search runs beside a call in flight and a running transfer can be
// cancelled.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Clock.h"
#include "CommandProcedures.h"
#include "Connection.h"
#include "JobFile.h"
#include "StatusThread.h"

namespace Jov::Connect {

using CancelCallback = bool (*)();
using StartCallback = void (*)();
using UpdateCallback = void (*)(int total, int sent);
using ErrorCodeCallback = void (*)(int command, int code);
using ProgressCallback = void (*)(float percent);
using PrintingInfoCallback = void (*)(int result, const char* serial, int totalLayers,
                                      int totalTime);

/// Where the framework looks and how long it waits.
struct ConnectSettings {
    std::string broadcastAddress = "255.255.255.255";
    unsigned short discoveryPort = 6013;
    unsigned short commandPort = 6013;  // when the discovery answer names none
    std::string usbFolder = "/dev/usb";
    int connectTimeoutMs = 3000;
    int readTimeoutMs = 36000;
    /// Credit queries that may answer 0 in a row before the transfer fails.
    int zeroCreditRetries = 50;
    int zeroCreditPauseMs = 100;
    std::size_t firmwareBlockSize = 4096;
    /// Read from the environment: JOV_CONNECT_BROADCAST_ADDRESS,
    /// JOV_CONNECT_COMMAND_PORT, JOV_CONNECT_USB_DIR, JOV_CONNECT_READ_TIMEOUT_MS.
    static ConnectSettings FromEnvironment();
};

struct Device {
    std::string entry;    // the search entry: address[:port] or the device node
    std::string address;  // network devices
    unsigned short port = 0;
    std::string identity;  // serial number (F101 "S")
    std::string model;     // F101 "M"
    std::string nickname;  // F197
};

enum DeviceType { kUsb = 0, kNetwork = 1 };

class ConnectingFramework {
  public:
    explicit ConnectingFramework(ConnectSettings settings = ConnectSettings::FromEnvironment(),
                                 Clock& clock = SystemClock::Instance());
    ~ConnectingFramework();

    /// The process-wide object, created by Create (API_Initial).
    static ConnectingFramework* Instance();
    static void Create();
    /// Replaces the process-wide object (tests: settings and clock of their own).
    static void Replace(ConnectSettings settings, Clock& clock);

    // Devices.
    int SearchUSBDevice(int& count);
    int GetDeviceList(int type, std::vector<std::string>& ids, int timeoutMs);
    int GetDeviceInfo(int type, int index, int field, std::string& out);
    int ChooseDevice(int type, int index);
    int ConnectDeviceBySN(int type, const std::string& serial);
    int ConnectNetWorkDevice(const std::string& address);
    void SetUpdPort(int port);
    /// From any thread, without waiting for the call in progress: the
    /// chosen connection stops, so that call and every later one on it end
    /// at once without an answer until a device is chosen again.
    /// kCommandFailed when no call is in progress (nothing changes),
    /// kNoDevice without a chosen connection.
    int AbortCall();

    // Printer information and status.
    int GetPrinterInfo(std::string out[5]);
    int GetPrinterStatus(int& status);
    int GetPrinterStatusWithErrorCode(int& status, int& error);
    int GetPrintingStatus(int& layer, int& percent, int& time);
    int GetResinInfo(int& a, int& b, std::string& c, int& d, std::string& e, std::string& f,
                     std::string& g);
    int GetResinInfo2(int& s, int& r, std::string& c, int& v, std::string& q);
    int SetNickName(const std::string& name);
    int GetNickName(std::string& name);

    // Vemmo family and scaling (commands the framework builds itself).
    /// F356: the resin values of a Vemmo printer, in reply order.
    int GetResinInfo_Vemmo(Texts& values);
    /// F354: there is no such command, so nothing is sent; 1.
    int GetPrinterInfo_Vemmo();
    /// F369: the X, Y and Z scale factors (the printer's values / 10000).
    int GetBCPScaling(float& x, float& y, float& z);
    /// F370: sends the factors times 10000; a factor outside 0.0001 to
    /// 6.5535 sends nothing and gives 30.
    int SetBCPScaling(float x, float y, float z);

    // Wi-Fi.
    /// Lists at most limit access points; total receives the printer's count.
    int GetApList(std::vector<std::string>& names, int limit, int& total);
    int GetApAttribute(const std::string& ssid, int& c, int& s);
    int ConnectAp(const std::string& ssid, const std::string& key);
    int DisconnectAp();
    int IsconnectedAp(bool& connected, std::string& ssid, std::string& ip);

    // Values.
    std::unique_ptr<IFcmdProc> CreateValueProc(int number, IConnect* connection,
                                               ProcErrorCallback callback);
    int SetValueByCommand(int number, const Texts& parameters);
    int GetValuesByCommand(int number, Texts& values);

    /// Runs one operation of CommandProcedures and returns the last code
    /// it reported (0 when none); 2 without a chosen device.
    template <typename Operation>
    int WithProcedures(Operation&& operation, bool forwardReports = false);
    int ExecuteCommand(int number, const Texts& parameters);

    // Status polling.
    /// One reading of the identity and the running job's totals. While
    /// another operation holds the mutex it waits, and gives up without a
    /// reading (false) once stop() is true.
    bool ReadPrintingInfo(PrintingInfo& info, const std::function<bool()>& stop = {});
    PrintingInfo ReadPrintingInfo();
    /// Starts one more status thread that calls the callback after every
    /// reading, one period apart; returns its number.
    int StartStatusThread(StatusThread::Callback callback, std::chrono::milliseconds period);
    /// One status thread per registered callback (API_RegisterPrintingInfoCallback):
    /// false when the callback already has one (it keeps it).
    bool RegisterPrintingInfo(PrintingInfoCallback callback, std::chrono::milliseconds period);
    /// Stops that callback's thread: joined here, or, when called from that
    /// thread's own callback, at the next registration change or at the end.
    /// False when the callback has no thread.
    bool UnregisterPrintingInfo(PrintingInfoCallback callback);
    /// Stops and joins every status thread.
    void StopStatusThreads();

    // Job sending and firmware.
    int SendPrintFile(const std::string& path, ProgressCallback progress);
    int SendFirmware(const char* data, int length, int kind);

    // Callbacks (no mutex: they may change during a transfer).
    void RegisterCancel(CancelCallback callback) { cancel_.store(callback); }
    void RegisterStart(StartCallback callback) { start_.store(callback); }
    void RegisterUpdate(UpdateCallback callback) { update_.store(callback); }
    void RegisterErrorCode(ErrorCodeCallback callback) { errorCode_.store(callback); }

    ConnectSettings& Settings() { return settings_; }
    std::mutex& Mutex() { return mutex_; }
    Connection* Current() { return connection_.get(); }

  private:
    friend class JobSender;
    std::unique_ptr<Connection> Open(int type, const Device& device);
    int ReadIdentity(Connection& connection, Device& device);
    /// The nickname a later search lists for the chosen printer.
    void KeepChosenNickname(const std::string& name);
    /// The chosen printer's nickname read over its connection, unless a
    /// call holds it (false, and nothing is asked).
    bool ReadChosenNickname(std::string& name);
    ProcErrorCallback SenderCallback() const;
    bool Cancelled() const;
    void NotifyStart() const;
    void NotifyUpdate(int total, int sent) const;
    /// Joins the retired status threads, except the calling one.
    void ReapRetired();

    ConnectSettings settings_;
    Clock& clock_;
    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
    // Held, after mutex_, where connection_ changes; AbortCall takes it alone.
    std::mutex abortMutex_;
    // The device lists, the chosen device's record and the discovery port:
    // a search holds this lock only while it reads or stores them, never
    // mutex_. Taken after mutex_ where both are held.
    std::mutex devicesMutex_;
    int chosenType_ = -1;  // the type and search entry behind connection_
    Device chosen_;
    std::vector<Device> devices_[2];
    bool searched_[2] = {false, false};
    std::atomic<CancelCallback> cancel_{nullptr};
    std::atomic<StartCallback> start_{nullptr};
    std::atomic<UpdateCallback> update_{nullptr};
    std::atomic<ErrorCodeCallback> errorCode_{nullptr};

    std::mutex threadsMutex_;
    std::vector<std::unique_ptr<StatusThread>> statusThreads_;
    struct Registered {
        PrintingInfoCallback callback;
        std::unique_ptr<StatusThread> thread;
    };
    std::vector<Registered> registered_;
    std::vector<std::unique_ptr<StatusThread>> retired_;
};

template <typename Operation>
int ConnectingFramework::WithProcedures(Operation&& operation, bool forwardReports) {
    if (!connection_) return kNoDevice;
    int code = 0;
    const ErrorCodeCallback forward = forwardReports ? errorCode_.load() : nullptr;
    CommandProcedures procedures(connection_.get(), [&code, forward](int number, int error) {
        code = error;
        if (forward) forward(number, error);
    });
    operation(procedures);
    return code;
}

/// True when a text from a user or a file can travel in a request field: no
/// CR or LF, and none of the given separators.
bool FitsField(const std::string& text, const char* separators = "");

}  // namespace Jov::Connect
