/*
 * Runs the printer searches and connects behind the dialog and keeps its card and list in step
 * with the printer control. A search goes through the phases Network, Pause and Usb back to Idle,
 * moved on by tick_ and by the end of each background search. Its results stay in networkResults_
 * and usbResults_, from which the rows are merged and a connect later picks its printer. searched_
 * records that a search ended with no connect tried since, which decides what happens when the
 * dialog goes away. The methods that use form_ test it for null first.
 */
#include "View/PrinterSetting/PrinterConnectionPresenter.h"

#include <QtConcurrent>
#include <QtDebug>

#include <algorithm>

#include "Common/JovConfigWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Printer/PrinterSearching.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterWifiSetupForm.h"
#include "View/PrinterSetting/PrinterWifiSetupPresenter.h"

namespace {

// Returns null when the configuration throws; a search then uses group 0 and printer names come
// out empty.
JovConfigWrapper* Config() {
    try {
        return &JovConfigWrapper::Instance();
    } catch (const char* message) {
        qWarning() << message;
    }
    return nullptr;
}

QString PrinterName(int type) {
    JovConfigWrapper* config = Config();
    return config ? config->toPrinterName(type) : QString();
}

bool TakesWifiSetup(int type) {
    return PrinterModelOf(type).wifiSetup;
}

}  // namespace

PrinterConnectionPresenter::PrinterConnectionPresenter(PrinterConnectionForm* form,
                                                       PrinterControlRefactoring* control)
    : form_(form), control_(control) {
    // Each call builds its own PrinterSearching on the worker thread, so no searcher object is
    // shared between threads.
    searcher_ = [](int connector, int group) {
        return PrinterSearching().SearchHere(connector, group);
    };
    // The tick does more than move the progress bar: it also ends the pause and enforces the time
    // limit, so both are noticed up to about 100 ms late.
    tick_.setInterval(100);
    connect(&tick_, &QTimer::timeout, this, &PrinterConnectionPresenter::OnSearchTick);
    // Direct connections finish the slot before the form's emit returns. The control's signals
    // below keep the default type, so one emitted on another thread is queued to this one.
    connect(form, &PrinterConnectionForm::signalSetupWifi_Clicked, this,
            &PrinterConnectionPresenter::OnSetupWifiClicked, Qt::DirectConnection);
    connect(form, &PrinterConnectionForm::signalVisibilityChanged, this,
            &PrinterConnectionPresenter::OnVisibilityChanged, Qt::DirectConnection);
    connect(form, &PrinterConnectionForm::signalSearchDevices, this,
            &PrinterConnectionPresenter::OnSearchDevices, Qt::DirectConnection);
    connect(form, &PrinterConnectionForm::signalConnectToPrinter, this,
            &PrinterConnectionPresenter::OnConnectToPrinter, Qt::DirectConnection);
    connect(form, &PrinterConnectionForm::signalConnectToVirtualPrinter, this,
            &PrinterConnectionPresenter::OnConnectToVirtualPrinter, Qt::DirectConnection);
    connect(control_, &PrinterControlRefactoring::signalConnectFinished, this,
            &PrinterConnectionPresenter::OnConnectFinished);
    connect(control_, &PrinterControlRefactoring::signalPrinterNameChanged, this,
            &PrinterConnectionPresenter::OnPrinterRenamed);
    // A lost printer leaves the card.
    connect(control_, &PrinterControlRefactoring::signalConnectionChanged, this,
            [this](bool) { UpdatePrinterInfo(); });
    // The printer control's own errors reach the main window through the
    // 3D view: relayed here too, each would show twice.
}

// A search under way runs to its end on its own; its rows go nowhere.
PrinterConnectionPresenter::~PrinterConnectionPresenter() = default;

void PrinterConnectionPresenter::ShowForm() {
    if (form_) form_->show();
}

void PrinterConnectionPresenter::HideForm() {
    if (form_) form_->hide();
}

// USB results come first, and a network result with the same serial number only switches on that
// row's Wi-Fi. USB A with network A and B gives A with both routes and B with Wi-Fi only; A's name
// and type come from the USB result.
QList<PrinterItemData> PrinterConnectionPresenter::MergeSearchResults(
    const QList<SearchingResult>& usb, const QList<SearchingResult>& network) {
    QList<PrinterItemData> rows;
    // One row per printer: a second USB result of a serial number already
    // listed would only repeat that row.
    for (const SearchingResult& found : usb) {
        const bool listed = std::any_of(
            rows.cbegin(), rows.cend(),
            [&](const PrinterItemData& row) { return row.serialNumber == found.serialNumber; });
        if (!listed)
            rows.append({PrinterName(found.type), found.name, found.serialNumber, false, true});
    }
    for (const SearchingResult& found : network) {
        // Rows added by this loop are searched as well, so a repeated network result adds no
        // second row.
        bool matched = false;
        for (PrinterItemData& row : rows) {
            if (row.serialNumber != found.serialNumber) continue;
            row.wifiEnabled = true;
            matched = true;
        }
        if (!matched)
            rows.append({PrinterName(found.type), found.name, found.serialNumber, true, false});
    }
    return rows;
}

// Switches off only the route in use: a printer connected by USB can still be picked over Wi-Fi. A
// virtual connection switches off neither.
void PrinterConnectionPresenter::DisableCurrentConnection(QList<PrinterItemData>& rows,
                                                          const SearchingResult& current) {
    for (PrinterItemData& row : rows) {
        if (row.serialNumber != current.serialNumber) continue;
        if (current.connection == CONNECTOR_NETWORK) row.wifiEnabled = false;
        if (current.connection == CONNECTOR_USB) row.usbEnabled = false;
        // Stopping at the first match is enough because MergeSearchResults makes one row per
        // serial number.
        return;
    }
}

// Network fills 0 to 70, the pause 70 to 90 and USB 90 to 99, each by the time spent in its own
// phase. With networkMs 4000, 1000 ms into the network phase gives 1000 * 70 / 4000 = 17.
int PrinterConnectionPresenter::SearchProgress(int phase, qint64 elapsedMs, int networkMs,
                                               int pauseMs) {
    const auto share = [elapsedMs](qint64 spanMs, int percent) {
        // An empty span counts as done, which also avoids dividing by zero.
        if (spanMs <= 0) return percent;
        // The elapsed time is held between 0 and the span, so a slow phase waits at its end value
        // and does not run into the next one.
        return int(std::min<qint64>(std::max<qint64>(elapsedMs, 0), spanMs) * percent / spanMs);
    };
    switch (phase) {
        case int(Phase::Network):
            return share(networkMs, 70);
        case int(Phase::Pause):
            return 70 + share(pauseMs, 20);
        case int(Phase::Usb):
            // After 4500 ms the bar rests at 99 until the search ends; half that time gives 90 + 4
            // = 94.
            return 90 + share(4500, 9);
        default:
            return 0;
    }
}

void PrinterConnectionPresenter::OnSearchDevices() {
    // A second request during a search is dropped; otherwise it would clear results still being
    // collected.
    if (IsSearching()) return;
    usbResults_.clear();
    networkResults_.clear();
    JovConfigWrapper* config = Config();
    // Read once per search, so the network and USB parts look for the same group.
    group_ = config ? config->GetSupportedPrinterGroup() : 0;
    if (form_) form_->ShowSearching();
    tick_.start();
    StartSearch(CONNECTOR_NETWORK);
}

void PrinterConnectionPresenter::StartSearch(int connector) {
    phase_ = connector == CONNECTOR_NETWORK ? Phase::Network : Phase::Usb;
    phaseClock_.start();
    watcher_ = std::make_unique<QFutureWatcher<QList<SearchingResult>>>();
    // Connected before setFuture, so even a search that ends at once is noticed.
    connect(watcher_.get(), &QFutureWatcherBase::finished, this,
            &PrinterConnectionPresenter::OnSearchEnded);
    // The worker gets copies and never touches the presenter, which may be destroyed while the
    // search still runs.
    const Searcher searcher = searcher_;
    const int group = group_;
    watcher_->setFuture(
        QtConcurrent::run([searcher, connector, group] { return searcher(connector, group); }));
}

void PrinterConnectionPresenter::OnSearchEnded() {
    // Null once OnSearchTick has given up on the search.
    if (!watcher_) return;
    const QList<SearchingResult> found = watcher_->result();
    // Not deleted inside its own signal.
    watcher_.release()->deleteLater();
    // The end of the network part only starts the pause; OnSearchTick begins the USB part when the
    // pause is over.
    if (phase_ == Phase::Network) {
        networkResults_ = found;
        phase_ = Phase::Pause;
        phaseClock_.start();
        return;
    }
    usbResults_ = found;
    FinishSearch();
}

void PrinterConnectionPresenter::OnSearchTick() {
    if (form_) {
        form_->SetSearchProgress(SearchProgress(int(phase_), phaseClock_.elapsed(),
                                                PrinterSearching::kNetworkTimeoutMs,
                                                searchPauseMs_));
    }
    const qint64 elapsed = phaseClock_.elapsed();
    if (phase_ == Phase::Pause) {
        if (elapsed >= searchPauseMs_) StartSearch(CONNECTOR_USB);
        return;
    }
    // The limit applies to each search part on its own, as phaseClock_ restarts with every phase.
    if ((phase_ != Phase::Network && phase_ != Phase::Usb) || elapsed <= searchBoundMs_) return;
    // Given up on: it finds nothing, and runs to its end on its own.
    qWarning() << "Printer search: no answer within" << searchBoundMs_ << "ms";
    if (watcher_) {
        // Cut off before being released: a late end signal would otherwise reach OnSearchEnded,
        // which reads whichever watcher is current by then.
        watcher_->disconnect(this);
        watcher_.release()->deleteLater();
    }
    // A network part without an answer still leads on to the USB part, with networkResults_ left
    // empty.
    if (phase_ == Phase::Network) {
        phase_ = Phase::Pause;
        phaseClock_.start();
        return;
    }
    FinishSearch();
}

void PrinterConnectionPresenter::FinishSearch() {
    // The timer stops and the phase returns to Idle before the form and the listeners hear of the
    // end, so they find the search finished.
    tick_.stop();
    phase_ = Phase::Idle;
    QList<PrinterItemData> rows = MergeSearchResults(usbResults_, networkResults_);
    if (control_->IsConnected()) DisableCurrentConnection(rows, control_->GetPrinter());
    searched_ = true;
    if (form_) form_->ShowSearchResult(rows);
    emit signalSearchFinished();
}

void PrinterConnectionPresenter::OnConnectToPrinter(ConnectorType type, QString sn) {
    // The route picks the list: a printer found both ways has a separate result in each, with its
    // own connection data.
    const QList<SearchingResult> candidates =
        type == CONNECTOR_NETWORK ? networkResults_ : usbResults_;
    if (candidates.isEmpty()) {
        searched_ = false;
        return;
    }
    // The row shows the first printer of that serial number (a second one
    // with the same number is merged into it): that one is connected.
    const auto chosen = std::find_if(
        candidates.cbegin(), candidates.cend(),
        [&sn](const SearchingResult& candidate) { return candidate.serialNumber == sn; });
    // Cleared even if no match is found, so closing the dialog after this click does not call
    // Reconnect.
    searched_ = false;
    if (chosen == candidates.cend()) return;
    // The card and the list follow on the connect's end.
    connectPending_ = true;
    // connectPending_ is already set at this point, so an end signalled during this call is still
    // taken as ours.
    control_->ConnectToPrinter(*chosen, false);
}

// Ignores connects that were not started from a list row. The flag is dropped before the outcome
// is tested, so a failed attempt does not claim the next signal; card and list then stay as they
// were.
void PrinterConnectionPresenter::OnConnectFinished(bool connected) {
    if (!connectPending_) return;
    connectPending_ = false;
    if (!connected) return;
    UpdatePrinterInfo();
    RefreshList();
}

// Sets only the type and the connection. The card and list are refreshed at once, without waiting
// for OnConnectFinished.
void PrinterConnectionPresenter::OnConnectToVirtualPrinter(PrinterType type) {
    SearchingResult printer;
    printer.type = type;
    printer.connection = CONNECTOR_VIRTUAL;
    control_->ConnectToPrinter(printer, true);
    UpdatePrinterInfo();
    RefreshList();
}

// Rebuilds the rows from the kept results without a new search, so a printer that was disconnected
// gets its button back.
void PrinterConnectionPresenter::RefreshList() {
    if (!form_) return;
    QList<PrinterItemData> rows = MergeSearchResults(usbResults_, networkResults_);
    DisableCurrentConnection(rows, control_->GetPrinter());
    form_->SetPrinterList(rows);
}

void PrinterConnectionPresenter::UpdatePrinterInfo() {
    if (!form_) return;
    SearchingResult printer = control_->GetPrinter();
    // A printer that was lost is not shown as the current one: the printer
    // control keeps its type (for the print settings), name and address,
    // which a virtual printer has none of.
    const bool real = printer.connection == CONNECTOR_USB ||
                      printer.connection == CONNECTOR_NETWORK || !printer.address.isEmpty();
    const bool connected = control_->IsConnected();
    // A printer with an address counts as real even if its connection field no longer says USB or
    // network, so it is blanked too. A virtual one stays on the card.
    if (real && !connected) printer = SearchingResult();
    // Without a connection -1 is passed, which hides the resin row.
    form_->SetPrinterInfo(printer, connected ? control_->GetResinInfo().remaining : -1);
    // Hidden first and shown again only for a USB printer whose model takes Wi-Fi setup.
    form_->SetWifiSetupVisible(false);
    if (printer.connection == CONNECTOR_USB && TakesWifiSetup(printer.type)) {
        form_->SetWifiSetupVisible(true);
        form_->SetWifiSetupEnabled(control_->IsConnected());
    }
}

void PrinterConnectionPresenter::OnVisibilityChanged(bool visible) {
    if (visible) {
        UpdatePrinterInfo();
        // Remembered so that hiding the dialog can tell whether the printer has changed since it
        // was shown.
        shownSerial_ = control_->GetPrinter().serialNumber;
        return;
    }
    // Reached when a search ended and no list connect was tried after it. Clearing searched_ keeps
    // a second hide from reconnecting again.
    if (control_->IsConnected() && searched_) {
        control_->Reconnect(true);
        searched_ = false;
    }
    // The state is asked again because Reconnect may have changed it. The update call is made only
    // for a printer other than the one at the time of showing, and not while a connect is under
    // way.
    if (control_->IsConnected() && !control_->IsConnecting() &&
        control_->GetPrinter().serialNumber != shownSerial_)
        control_->UpdateFirmwareAsync(true, nullptr, {});
}

void PrinterConnectionPresenter::OnSetupWifiClicked(PrinterWifiSetupForm* form) {
    // Replaces, and so deletes, the presenter of an earlier setup form.
    wifiPresenter_ = std::make_unique<PrinterWifiSetupPresenter>(form, control_, nullptr);
    connect(wifiPresenter_.get(), &PrinterWifiSetupPresenter::singalErrorOccurred, this,
            &PrinterConnectionPresenter::OnErrorOccurred, Qt::DirectConnection);
    wifiPresenter_->ShowForm();
}

void PrinterConnectionPresenter::OnPrinterRenamed(const QString& name) {
    // The card and the current printer's row of the list.
    const QString serial = control_->GetPrinter().serialNumber;
    // The stored results are renamed because RefreshList builds its rows from them; otherwise the
    // old name would come back. An empty serial number is skipped, as it would match every result
    // without one.
    for (QList<SearchingResult>* results : {&usbResults_, &networkResults_})
        for (SearchingResult& printer : *results)
            if (!serial.isEmpty() && printer.serialNumber == serial) printer.name = name;
    UpdatePrinterInfo();
    RefreshList();
}

void PrinterConnectionPresenter::OnErrorOccurred(int code) {
    // Code 0 is not passed on as an error.
    if (code != 0) emit signalErrorOccurred(code);
}
