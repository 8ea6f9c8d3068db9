#pragma once
// The logic behind the printer status side bar: follows the printer-control
// facade's signals and the job monitor and remaining-time estimator, which
// it owns, and tells the side bar what to show. Status polling runs only
// while the side bar is visible and the printer answers; the two threads run
// only while a job prints or is paused. Everything here runs on the GUI
// thread.
#include <QObject>
#include <QString>

#include "Controller/Printer/PrinterType.h"
#include "Controller/Printer/ResinInfo.h"
#include "Controller/Printer/SearchingResult.h"
#include "Controller/Printer/TankType.h"

class PrinterControlRefactoring;
class PrinterJobEstimationTimeLeft;
class PrinterJobMonitor;
class Sidebar;

class SidebarPresenter : public QObject {
    Q_OBJECT

  public:
    /// Neither is owned. Connects to both and creates the two threads;
    /// nothing is started.
    SidebarPresenter(Sidebar* sidebar, PrinterControlRefactoring* control);
    /// Stops both threads before deleting them.
    ~SidebarPresenter() override;

    /// Starts status polling and, while a job prints or is paused, both
    /// threads; nothing when the printer is not connected.
    void StartMonitoring();
    /// Stops status polling and both threads; a later report of printing
    /// starts nothing until monitoring starts again.
    void StopMonitoring();
    void SetJobEstimation(int layers, int totalSeconds);
    /// While a job is sent the status reads as sending.
    void SetSending(bool sending);
    bool IsSending() const { return sending_; }
    /// Name, picture, serial number, firmware version and connection kind.
    void UpdatePrinterInfo();
    /// The side bar's last reported visibility; true at start.
    bool IsSidebarVisible() const { return sidebarVisible_; }

    /// The short material code shown after the resin name; empty when the
    /// resin id has none.
    static QString MaterialCodeOf(int resinId);
    /// The same in a printer of the type, whose resin rows may give the id
    /// another code.
    static QString MaterialCodeOf(int resinId, int printerType);
    /// The translated resin name of the cartridge in a printer of the type;
    /// empty for unknown ids.
    static QString ResinNameOf(const ResinInfo& resin, int printerType);

    /// Wait before the job's totals are asked (2000 ms unless set).
    void SetTotalsWaitMs(int ms) { totalsWaitMs_ = ms; }
    // For tests.
    Sidebar* GetSidebar() const { return sidebar_; }
    PrinterJobMonitor* JobMonitor() const { return jobMonitor_; }
    PrinterJobEstimationTimeLeft* Estimator() const { return estimator_; }
    bool IsMonitoringStopped() const { return monitoringStopped_; }
    /// The facade's status timer runs.
    bool IsMonitoring() const;
    /// What the last SetJobEstimation handed on.
    int EstimatedLayers() const { return estimatedLayers_; }
    int EstimatedSeconds() const { return estimatedSeconds_; }

  public slots:
    void OnVisibleChanged(bool visible);
    void OnRefreshUIContent();
    void OnPrinterStatusChanged(PrinterStatus status);
    void OnPrinterChanged(const SearchingResult& printer);
    void OnPrinterResinChanged(ResinInfo* resin);
    void OnPrinterTankChanged(TankType tank);
    void OnConnectionChanged(bool connected);
    void OnPrintingProgressUpdated(int currentLayer, int currentPercentage, int currentSpendTime);
    void OnResinConsumpationUpdated(int resinTotalGram, int resinRemainPercentage);
    void OnEstimationTimeLeftChanged(int estimationTimeLeft);
    /// The job monitor's answer to a request for the job's totals.
    void OnTotalsRead(bool ok, int layers, int seconds);

  private:
    /// The cartridge's name and code on the side bar, as the current
    /// printer names its resins.
    void ShowResin(const ResinInfo& resin);
    /// Steps shared by StartMonitoring and showing the side bar.
    void StartPolling();
    void StartThreads();
    void StopThreads();
    /// The printer or the connection changed: show everything afresh.
    void RefreshAll();
    void RefreshResin();

    Sidebar* sidebar_;
    PrinterControlRefactoring* control_;
    PrinterJobMonitor* jobMonitor_ = nullptr;
    PrinterJobEstimationTimeLeft* estimator_ = nullptr;
    bool monitoringStopped_ = false;
    bool sidebarVisible_ = true;
    ResinInfo lastResin_;
    int lastTank_ = TANK_UNKNOWN;
    int lastStatus_ = PRINTER_STATUS_UNCONNECTED;
    int totalQueryFailures_ = 0;
    bool totalsAsked_ = false;
    bool sending_ = false;
    int totalQueryFailureLimit_ = 3;
    int totalsWaitMs_ = 2000;
    int estimatedLayers_ = 0;
    int estimatedSeconds_ = 0;
};
