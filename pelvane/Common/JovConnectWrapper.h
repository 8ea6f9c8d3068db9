#pragma once
// Binding of the printer connection library. Every call that talks to a
// printer runs on the ActionSync executor's thread while the caller waits;
// the callback registrations and the discovery port are set directly, so a
// running transfer can be cancelled and observed from another thread.
//
// Texts coming back are read as UTF-8 up to the first zero byte, never past
// the end of their buffer (32, 64 or 128 bytes as each call states); an out
// text is replaced only when the call's condition holds.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "Common/LibraryBinding.h"

class ActionSync;

class JovConnectWrapper : public LibraryBinding {
  public:
    JovConnectWrapper();
    ~JovConnectWrapper() override;

    /// Loads "libjovconnect.so" on first use, creates the executor and calls
    /// API_Initial once; throws "jovconnect.dll: Failed to load library."
    /// when the load fails.
    static JovConnectWrapper& Instance();
    /// The same for a library at an absolute path (tests).
    void Load(const QString& absolutePath);

    /// Size of each name buffer of the list queries, and their number.
    static constexpr int kTextLength = 128;
    static constexpr int kListCapacity = 32;

    // Direct calls.
    void API_RegisterSendDataCancelCallback();
    void API_RegisterSendDataUpdateCallback(std::function<void(int total, int sent)> callback);
    void API_RegisterSendDataStartCallback(std::function<void()> callback);
    void API_SetUpdPort(int port);

    /// Sends a print-job file; progress is called on the executor thread.
    int API_SendPrintFile(const QString& path, std::function<void(float percent)> progress);
    /// The result of a send whose caller stopped waiting for it.
    static constexpr int kSendAbandoned = -2;
    /// The same, for a caller that must be able to stop waiting: pump runs
    /// every few milliseconds of the wait, and once abandon is set the
    /// send is told to stop before its next block, reports no more progress
    /// and kSendAbandoned comes back at once; the library ends it on the
    /// executor.
    int API_SendPrintFile(const QString& path, std::function<void(float percent)> progress,
                          const std::atomic<bool>* abandon, const std::function<void()>& pump);

    // Through the executor; -1 when the export is missing.
    int API_ChooseDevice(int type, int index);
    int API_ConnectAp(const QString& ssid, const QString& key);
    int API_ConnectDeviceBySN(int type, const QString& serial);
    int API_ConnectNetWorkDevice(const QString& address);
    int API_DisconnectAp();
    int API_FinishFWUpdateFileInfo_LCM(QString& answer);
    int API_GetAndroidVersion(QString& version);
    int API_GetApAttribute(const QString& ssid, int* first, int* second);
    /// Up to `tries` tries (six by default), one second apart, until one
    /// answers 0; appends at most 32 names unless the last result is -1.
    int API_GetApList(QStringList& names, int tries = 6);
    int API_GetCurrJobIndexAndTotalSize(int* index, int* totalSize);
    int API_GetDeviceInfo(int type, int deviceIndex, int field, QString& text);
    int API_GetDeviceList(int type, QStringList& ids, int searchTimeoutMs);
    /// The device search and its records on the calling thread, not through
    /// the executor: the library's search takes no part of the chosen
    /// connection, so it runs beside a call in flight to the chosen printer.
    int SearchDeviceList(int type, QStringList& ids, int searchTimeoutMs);
    int SearchDeviceInfo(int type, int deviceIndex, int field, QString& text);
    int API_GetJobCounter(int* a, int* b, int* c, int* d, int* e);
    int API_GetJobInfo1(int job, int* a, int* b, int* c, int* d, QString& text);
    int API_GetJobInfo2(int job, int* a, int* b, int* c, int* d);
    int API_GetJobInfo3(int job, int* a, int* b, int* c, int* d);
    int API_GetJobInfo4(int job, int* a, QString& t1, QString& t2, QString& t3, QString& t4,
                        QString& t5, QString& t6);
    int API_GetLCMPanelVersion(QString& version);
    int API_GetLSUFlashParameterAV150(QString* texts14);
    int API_GetLSUFlashParameter(QString* texts6);
    int API_GetLSULaserPWMvalues(QString* texts5);
    int API_GetLaserPower(int* power);
    int API_GetLastUpdatedIndex(int* index);
    int API_GetLedUseTime(QString& text);
    int API_GetMacAddressLan(QString& text);
    int API_GetMacAddressWifi(QString& text);
    int API_GetNickName(QString& name);
    int API_GetPDSensorData(int index, QString& setValue, QString& laserPower);
    int API_GetPrinterInfo(QString& v, QString& n, QString& model, QString& identity, QString& c);
    int API_GetPrinterStatusWithErrorCode(int* status, int* errorCode);
    int API_GetPrinterStatus(int* status);
    int API_GetPrintingStatus(int* layer, int* percent, int* time);
    int API_GetRepositionProcessing(bool* processing);
    int API_GetResinInfo(int* a, int* b, QString& t3, int* d, QString& t5, QString& t6,
                         QString& t7);
    /// When it succeeds with an empty fifth text, *d becomes -1.
    int API_GetResinInfo2(int* a, int* b, QString& t3, int* d, QString& t5);
    int API_GetSensorStatusAV120(char* const* buffers13);
    int API_GetTankType(int* type);
    int API_GetTotalLayerAndTime(int* layers, int* time);
    int API_GetZCompensation(bool* on);
    int API_IsconnectedAp(bool* connected, QString& ssid, QString& address);
    int API_IsOpenModeSupported(bool* supported);
    int API_SearchUSBDevice(int* count);
    int API_SendFWData(const char* bytes, int length);
    int API_SendFWDataAndroid(const char* bytes, int length);
    int API_SendFWPanelData(const char* bytes, int length);
    int API_SetFWUpdateFileInfo_Android(int a, int b, const QString& text);
    int API_SetFWUpdateFileInfo_Engine(int a, const QString& text);
    int API_SetLaserPower(int power);
    int API_SetLastUpdatedIndex(int index);
    int API_SetNickName(const QString& name);
    int API_SetZCompensation(bool on);
    int API_SkipSLAWarmup();
    int API_StartFWUpdateFileInfo_LCM(int size, const QString& text, QString& answer);
    int API_StartFWUpgradeProcess();

    /// The executor every call above runs through; null before Load.
    ActionSync* GetExecutor() const { return executor_; }

    /// The pause between two tries of API_GetApList (1 s); tests shorten it.
    void SetRetryPauseMs(int ms) { retryPauseMs_ = ms; }

  private:
    template <typename F, typename... Args>
    int RunExport(const char* name, Args... args);
    int RunAction(const std::function<int()>& call);
    int DeviceList(int type, QStringList& ids, int searchTimeoutMs, bool onExecutor);
    int DeviceInfo(int type, int deviceIndex, int field, QString& text, bool onExecutor);

    std::mutex setupMutex_;
    ActionSync* executor_ = nullptr;
    int retryPauseMs_ = 1000;
};
