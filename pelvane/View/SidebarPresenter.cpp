/*
 * Feeds the side bar from the printer control's signals and from two workers, one reporting the
 * job's progress and one estimating the time left. Showing the side bar checks the connection and
 * then starts the status timer, and the workers too if a job is printing or paused; hiding it
 * stops all of them. The first progress report asks for the job's totals, and the printing box
 * appears only once they have arrived. Status, tank and resin are remembered from their signals so
 * that a language change can show them again.
 */
#include "View/SidebarPresenter.h"

#include <QDebug>
#include <algorithm>

#include "Common/JovResinSettingsWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterJobEstimationTimeLeft.h"
#include "Controller/Printer/PrinterJobMonitor.h"
#include "Controller/Printer/PrinterModels.h"
#include "View/Sidebar.h"

namespace {

struct MaterialCodeEntry {
    const char* code;
    // The arrays behind these lists live as long as the table, because it is a constant at
    // namespace scope; an entry copied out of it would still point into them.
    std::initializer_list<int> ids;
};

// Each id stands in one row only, so the order of rows does not matter. An id in no row, such as
// 11 or 20, has no code, and the side bar then shows its unknown-resin text.
const MaterialCodeEntry kMaterialCodes[] = {
    {"A1", {0, 1, 3, 6, 7}},
    {"P1", {2}},
    {"E1", {4, 5, 15, 27}},
    {"F1", {8, 29}},
    {"G1", {9}},
    {"F2", {10, 31}},
    {"B1", {12}},
    {"C1", {13}},
    {"D1", {14}},
    {"C2", {16}},
    {"D2", {17}},
    {"H1", {18}},
    {"P2", {19}},
    {"D3", {21, 30}},
    {"E2", {22, 28}},
    {"G2", {23}},
    {"K1", {24, 25, 26}},
    {"G3", {32}},
    {"A2", {33, 39, 40}},
    {"D4", {34}},
    {"D5", {35}},
    {"E3", {36}},
    {"M1", {37}},
    {"M2", {38}},
    {"D6", {41}},
    {"B2", {42}},
    {"K2", {43}},
    {"K3", {44}},
    {"B3", {45}},
    {"M3", {46}},
};

// Resin ids whose code depends on the printer: the Zerin Ultrafine's rows
// (the Vemmo Tarsa XS prints with them too) offer Professional as P3 under
// the id that is P2 on every other printer.
struct PrinterMaterialCodeEntry {
    int printerType;
    int resinId;
    const char* code;
};

// Searched before the general table, so a row here overrides the common code for that printer
// alone.
const PrinterMaterialCodeEntry kPrinterMaterialCodes[] = {
    {PRINTER_ZERIN_ULTRAFINE, 19, "P3"},
    {PRINTER_VEMMO_TARSA_XS, 19, "P3"},
};

}  // namespace

SidebarPresenter::SidebarPresenter(Sidebar* sidebar, PrinterControlRefactoring* control)
    : sidebar_(sidebar), control_(control) {
    connect(sidebar_, &Sidebar::signalVisibleChanged, this, &SidebarPresenter::OnVisibleChanged);
    connect(sidebar_, &Sidebar::signalRefreshUIContent, this,
            &SidebarPresenter::OnRefreshUIContent);
    connect(control_, &PrinterControlRefactoring::signalPrinterStatusChanged, this,
            &SidebarPresenter::OnPrinterStatusChanged);
    connect(control_, &PrinterControlRefactoring::signalPrinterChanged, this,
            &SidebarPresenter::OnPrinterChanged);
    // The new name is ignored: RefreshAll reads everything from the control again.
    connect(control_, &PrinterControlRefactoring::signalPrinterNameChanged, this,
            [this](const QString&) { RefreshAll(); });
    connect(control_, &PrinterControlRefactoring::signalPrinterResinChanged, this,
            &SidebarPresenter::OnPrinterResinChanged);
    connect(control_, &PrinterControlRefactoring::signalPrinterTankChanged, this,
            &SidebarPresenter::OnPrinterTankChanged);
    connect(control_, &PrinterControlRefactoring::signalConnectionChanged, this,
            &SidebarPresenter::OnConnectionChanged);

    // Neither this object nor the estimator gets a parent, so the destructor has to delete both.
    jobMonitor_ = new PrinterJobMonitor(control_->GetConnectWrapper());
    connect(jobMonitor_, &PrinterJobMonitor::signalPrintingProgressUpdated, this,
            &SidebarPresenter::OnPrintingProgressUpdated);
    connect(jobMonitor_, &PrinterJobMonitor::signalResinConsumpationUpdated, this,
            &SidebarPresenter::OnResinConsumpationUpdated);
    connect(jobMonitor_, &PrinterJobMonitor::signalTotalsRead, this,
            &SidebarPresenter::OnTotalsRead);
    estimator_ = new PrinterJobEstimationTimeLeft();
    connect(estimator_, &PrinterJobEstimationTimeLeft::signalEstimationTimeLeftChanged, this,
            &SidebarPresenter::OnEstimationTimeLeftChanged);
}

SidebarPresenter::~SidebarPresenter() {
    StopThreads();
    delete jobMonitor_;
    delete estimator_;
}

QString SidebarPresenter::MaterialCodeOf(int resinId) {
    for (const MaterialCodeEntry& entry : kMaterialCodes)
        for (int id : entry.ids)
            if (id == resinId) return QString::fromLatin1(entry.code);
    return QString();
}

// For example, id 19 gives P3 on a Zerin Ultrafine, but falls through to P2 on a printer without a
// row of its own.
QString SidebarPresenter::MaterialCodeOf(int resinId, int printerType) {
    for (const PrinterMaterialCodeEntry& entry : kPrinterMaterialCodes)
        if (entry.printerType == printerType && entry.resinId == resinId)
            return QString::fromLatin1(entry.code);
    return MaterialCodeOf(resinId);
}

// A failed lookup becomes an empty name, which the side bar treats like a missing code: the
// unknown-resin text without the level bar.
QString SidebarPresenter::ResinNameOf(const ResinInfo& resin, int printerType) {
    try {
        return JovResinSettingsWrapper::Instance().GetResinText(resin.resinId, printerType);
    } catch (const char* message) {
        qWarning() << message;
        return QString();
    }
}

void SidebarPresenter::ShowResin(const ResinInfo& resin) {
    const int type = control_->GetPrinterType();
    sidebar_->SetResin(ResinNameOf(resin, type), MaterialCodeOf(resin.resinId, type));
}

// Polling and threads

void SidebarPresenter::StartThreads() {
    // StartPolling and a printing status can both lead here during one job, so Start may be given
    // a worker that is already running.
    PrinterJobEstimationTimeLeft::Start(jobMonitor_);
    PrinterJobEstimationTimeLeft::Start(estimator_);
}

void SidebarPresenter::StopThreads() {
    // Neither waits on the printer: a call in flight is left to end alone.
    PrinterJobEstimationTimeLeft::Stop(jobMonitor_);
    PrinterJobEstimationTimeLeft::Stop(estimator_);
    // A request still open may get no answer once the monitor is stopped. Left set, the flag would
    // keep the next job from asking for its totals.
    totalsAsked_ = false;
}

void SidebarPresenter::StartPolling() {
    const int status = control_->GetPrinterStatus();
    // Without a connection nothing is started, and monitoringStopped_ keeps its value, so after a
    // StopMonitoring the workers stay barred.
    if (status == PRINTER_STATUS_UNCONNECTED) return;
    // A job may be under way before polling begins. Its status need not change again, so the
    // workers are started here instead of waiting for OnPrinterStatusChanged.
    if (status == PRINTER_STATUS_PRINTING || status == PRINTER_STATUS_PAUSE) StartThreads();
    control_->StartStatusTimer();
    monitoringStopped_ = false;
}

void SidebarPresenter::StartMonitoring() {
    StartPolling();
}

void SidebarPresenter::StopMonitoring() {
    control_->StopStatusTimer();
    StopThreads();
    // Keeps a printing status that still arrives from starting the workers again; StartPolling
    // lifts the bar.
    monitoringStopped_ = true;
}

// Tells about the status timer alone; the workers run only during a job and say nothing about
// monitoring.
bool SidebarPresenter::IsMonitoring() const {
    return control_->IsStatusTimerRunning();
}

void SidebarPresenter::SetJobEstimation(int layers, int totalSeconds) {
    estimatedLayers_ = layers;
    estimatedSeconds_ = totalSeconds;
    // The estimator gets its totals here and the layer reached from each progress report.
    estimator_->SetTotalLayerAndTime(layers, totalSeconds);
}

// Status reports during a send are still recorded in lastStatus_, so ending it shows the latest
// status and not the one from before the send.
void SidebarPresenter::SetSending(bool sending) {
    sending_ = sending;
    if (sending)
        sidebar_->ShowSending();
    else
        sidebar_->SetStatus(static_cast<PrinterStatus>(lastStatus_));
}

void SidebarPresenter::UpdatePrinterInfo() {
    QString engineVersion, name;
    // The name is fetched only because the call returns both; the side bar derives the name it
    // shows from the printer type.
    control_->GetEngineVersionAndName(engineVersion, name);
    const SearchingResult printer = control_->GetPrinter();
    const QString serialNumber = control_->GetSerialNumber();
    const int type = control_->GetPrinterType();
    sidebar_->SetPrinterInfo(type, serialNumber, printer.connection, engineVersion);
}

// Slots

void SidebarPresenter::OnVisibleChanged(bool visible) {
    // Stored before the connection check, because the answer's handler reads it.
    sidebarVisible_ = visible;
    if (!visible) {
        StopMonitoring();
        return;
    }
    // A printer that does not answer is reported by the facade itself; a
    // send holding the printer gives no answer (its end starts the polling).
    control_->CheckConnectionAsync(this, [this](bool answered) {
        // The side bar may have been hidden while the check was running; starting now would undo
        // the StopMonitoring that hiding caused.
        if (answered && sidebarVisible_) StartPolling();
    });
}

// Sends again what contains translated text. The resin level and the boxes' visibility do not
// depend on the language and are left alone.
void SidebarPresenter::OnRefreshUIContent() {
    UpdatePrinterInfo();
    sidebar_->SetTank(static_cast<TankType>(lastTank_));
    sidebar_->SetStatus(static_cast<PrinterStatus>(lastStatus_));
    ShowResin(lastResin_);
}

void SidebarPresenter::OnPrinterStatusChanged(PrinterStatus status) {
    // Recorded first, as the error reply requested below is compared with it.
    lastStatus_ = status;
    sidebar_->SetStatus(status);
    // SetStatus has just replaced the sending text, so it is put back while the send lasts. A lost
    // connection is let through, so that the user sees it.
    if (sending_ && status != PRINTER_STATUS_UNCONNECTED) sidebar_->ShowSending();
    switch (status) {
        case PRINTER_STATUS_PRINTING:
            if (!monitoringStopped_) StartThreads();
            break;
        case PRINTER_STATUS_ERROR: {
            control_->RequestErrorMessage(
                this, [this](bool error, const QString& code, const QString& message) {
                    // The answer can come after the error has passed; writing it then would refill
                    // texts that SetStatus has already cleared.
                    if (error && lastStatus_ == PRINTER_STATUS_ERROR)
                        sidebar_->SetError(code, message);
                });
            break;
        }
        // A pause leaves the printing box and the workers as they are, so the job's figures stay
        // on show.
        case PRINTER_STATUS_PAUSE:
            break;
        default:
            // With the box hidden, the next job's first progress report asks for new totals, which
            // is how an old job's time left is kept from reappearing.
            sidebar_->SetPrintingVisible(false);
            StopThreads();
            break;
    }
    sidebar_->SetErrorVisible(status == PRINTER_STATUS_ERROR);
}

void SidebarPresenter::RefreshResin() {
    const ResinInfo resin = control_->GetResinInfo();
    ShowResin(resin);
    sidebar_->SetResinLevel(resin.remaining);
}

void SidebarPresenter::RefreshAll() {
    UpdatePrinterInfo();
    RefreshResin();
    sidebar_->SetStatus(static_cast<PrinterStatus>(control_->GetPrinterStatus()));
    // The tank is read and shown for this printer family only; for others the box is hidden and
    // lastTank_ keeps its value.
    if (FamilyOf(control_->GetPrinterType()) == PrinterFamily::Av120) {
        const TankType tank = control_->GetTankType();
        sidebar_->SetTank(tank);
        lastTank_ = tank;
        sidebar_->SetTankVisible(true);
    } else {
        sidebar_->SetTankVisible(false);
    }
    // Goes through the full handling, which also starts or stops the workers, requests an error
    // message and sets the error box. The direct SetStatus above does none of that.
    OnPrinterStatusChanged(static_cast<PrinterStatus>(control_->GetPrinterStatus()));
}

void SidebarPresenter::OnPrinterChanged(const SearchingResult&) {
    RefreshAll();
}

void SidebarPresenter::OnConnectionChanged(bool) {
    RefreshAll();
}

void SidebarPresenter::OnPrinterResinChanged(ResinInfo* resin) {
    // A null resin changes nothing, so the last one stays on show.
    if (!resin) return;
    ShowResin(*resin);
    sidebar_->SetResinLevel(resin->remaining);
    // Copied by value, so the pointer is not needed after this slot returns.
    lastResin_ = *resin;
}

void SidebarPresenter::OnPrinterTankChanged(TankType tank) {
    sidebar_->SetTank(tank);
    lastTank_ = tank;
}

void SidebarPresenter::OnPrintingProgressUpdated(int currentLayer, int currentPercentage,
                                                 int currentSpendTime) {
    // A report queued just before the monitor was stopped belongs to a job
    // that is no longer on show.
    if (!jobMonitor_->isRunning()) return;
    // The totals are read on the monitor's thread; the GUI thread waits on
    // no printer.
    if (!sidebar_->IsPrintingVisible() && !totalsAsked_) {
        // Allows one request at a time: reports arriving before OnTotalsRead answers do not queue
        // more.
        totalsAsked_ = true;
        jobMonitor_->RequestTotals(totalsWaitMs_);
    }
    // Written even while the box is hidden, so the figures are current when it appears.
    sidebar_->SetElapsedTime(currentSpendTime);
    sidebar_->SetPrintProgress(currentPercentage);
    estimator_->SetCurrentLayer(currentLayer);
}

void SidebarPresenter::OnTotalsRead(bool ok, int, int seconds) {
    // Cleared on failure too, so that the next progress report asks again.
    totalsAsked_ = false;
    if (!jobMonitor_->isRunning()) return;
    if (ok) {
        // The totals come after the estimator may have lowered the time
        // left: the shown time never rises.
        const int left =
            estimator_->isRunning() ? std::min(seconds, estimator_->CurrentEstimate()) : seconds;
        // With totals of 600 seconds and an estimate already down to 580, 580 is shown. The time
        // is set before the box, which therefore never opens with an old value.
        sidebar_->SetEstimatedTimeLeft(left);
        sidebar_->SetPrintingVisible(true);
        // Only failures in a row count towards the limit, as one success starts the count afresh.
        totalQueryFailures_ = 0;
    } else if (++totalQueryFailures_ >= totalQueryFailureLimit_) {
        // The count starts again from zero, so a monitor started later has its full number of
        // tries. Only the monitor is stopped here, not the estimator.
        totalQueryFailures_ = 0;
        PrinterJobEstimationTimeLeft::Stop(jobMonitor_);
        qWarning() << "GetTotalLayerAndTime() return false";
    }
}

// The amount used is ignored, since the level bar is driven by the remaining percentage alone.
void SidebarPresenter::OnResinConsumpationUpdated(int, int resinRemainPercentage) {
    sidebar_->SetResinLevel(resinRemainPercentage);
}

void SidebarPresenter::OnEstimationTimeLeftChanged(int estimationTimeLeft) {
    sidebar_->SetEstimatedTimeLeft(estimationTimeLeft);
}
