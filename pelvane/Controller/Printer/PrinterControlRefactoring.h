#pragma once
// The printer-control facade the 3D view owns: the current printer record,
// its status and resin data, and the firmware update flow.
//
// This build keeps the record and the status in memory only; searching,
// connecting, polling and sending through the connection library are not
// wired yet, so the facade always reports a printer that is not connected.
#include <QMetaType>
#include <QObject>
#include <QString>

#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/SearchingResult.h"
#include "Jovvxn/ResinData.h"

class ActionSync;
class JovConnectWrapper;

/// The resin-cartridge state as the printer reports it.
struct ResinInfo {
    int status = 0;
    int remainPercent = 0;
    QString color;
    int resinId = -1;  ///< -1 unknown or no cartridge
    QString serialNumber;
};
Q_DECLARE_METATYPE(ResinInfo)

/// The resin tank kind the printer reports.
enum TankType : int { TANK_ZQF = 0, TANK_TF = 1, TANK_NONE = 2 };
Q_DECLARE_METATYPE(TankType)

class PrinterControlRefactoring : public QObject {
    Q_OBJECT

  public:
    /// Results of UpdateFirmware.
    enum FirmwareUpdateResult {
        FW_NOT_ON_USB = 0,
        FW_STATE_NOT_ALLOWED = 1,
        FW_NO_VERSION = 3,
        FW_NO_NEWER = 4,
        FW_FAILED = 5,
        FW_DECLINED = 6,
        FW_FAILED_TRANSFER = 7,
        FW_SUCCEEDED = 8,
    };

    explicit PrinterControlRefactoring(QObject* parent = nullptr);

    /// -1 while not connected, else the printer's status (asked from it).
    int GetPrinterStatus();
    /// Asks the printer for its status; whether it answered.
    bool CheckConnection();
    bool IsConnected() const { return connected_; }
    QString GetSerialNumber() const { return printer_.serialNumber; }
    ResinInfo GetResinInfo() const { return resinInfo_; }
    TankType GetTankType() const { return tankType_; }
    ResinData GetResinData() const { return resinData_; }
    /// The binding of the connection library; not owned by the caller, null
    /// when the library cannot be loaded.
    JovConnectWrapper* GetConnectWrapper() const;
    ActionSync* GetActionSync() const { return nullptr; }
    void StartStatusTimer() { statusTimerRunning_ = true; }
    void StopStatusTimer() { statusTimerRunning_ = false; }
    bool IsStatusTimerRunning() const { return statusTimerRunning_; }
    SearchingResult GetPrinter() const { return printer_; }
    int GetPrinterType() const { return printer_.type; }
    /// Layer height in mm of the current resin data.
    double GetLayerHeight() const { return layerHeightMm_; }
    void SetLayerHeight(double heightMm) { layerHeightMm_ = heightMm; }

    /// Makes record the current printer; emits signalPrinterTypeChanged when
    /// its type differs from the previous one. Only virtual printers (no
    /// connection) are accepted by this build.
    void SetPrinter(const SearchingResult& record);

    /// The firmware update of the connected printer (see FirmwareUpdateResult).
    /// Only a printer on USB can be updated; this build connects none, so the
    /// result is FW_NOT_ON_USB without any dialog.
    int UpdateFirmware(bool silent);

  signals:
    void signalPrinterTypeChanged(PrinterType type);
    void signalErrorOccurred(int code);
    void signalConnectionChanged(bool connected);
    void signalPrinterStatusChanged(PrinterStatus status);
    void signalDownloadFileStarting();
    void signalSendingFWFileStarting();
    void signalUpgradePrinterStarting();
    void signalUpdateFWFinished(bool success);

  private:
    SearchingResult printer_;
    bool connected_ = false;
    int status_ = PRINTER_STATUS_IDLE;
    double layerHeightMm_ = 0.1;
    ResinInfo resinInfo_;
    TankType tankType_ = TANK_NONE;
    ResinData resinData_;
    bool statusTimerRunning_ = false;
};
