#include "View/PrinterSetting/PrinterConnectionPresenter.h"

#include <QThread>
#include <QtDebug>

#include <algorithm>

#include "Common/JovConfigWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterSearching.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"
#include "View/PrinterSetting/PrinterWifiSetupForm.h"
#include "View/PrinterSetting/PrinterWifiSetupPresenter.h"

namespace {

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
    return type == PRINTER_ZERIN_ULTRAFINE || type == PRINTER_TYPE_6 || type == PRINTER_ARVO100;
}

}  // namespace

PrinterConnectionPresenter::PrinterConnectionPresenter(PrinterConnectionForm* form,
                                                       PrinterControlRefactoring* control)
    : form_(form), control_(control) {
    searcher_ = [](int connector, int group) {
        return PrinterSearching().Search(connector, group);
    };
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
    connect(control_, &PrinterControlRefactoring::signalPrinterNameChanged, this,
            &PrinterConnectionPresenter::OnPrinterRenamed);
    connect(control_, &PrinterControlRefactoring::signalErrorOccurred, this,
            &PrinterConnectionPresenter::OnErrorOccurred, Qt::DirectConnection);
}

PrinterConnectionPresenter::~PrinterConnectionPresenter() = default;

void PrinterConnectionPresenter::ShowForm() {
    if (form_) form_->show();
}

void PrinterConnectionPresenter::HideForm() {
    if (form_) form_->hide();
}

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

void PrinterConnectionPresenter::DisableCurrentConnection(QList<PrinterItemData>& rows,
                                                          const SearchingResult& current) {
    for (PrinterItemData& row : rows) {
        if (row.serialNumber != current.serialNumber) continue;
        if (current.connection == CONNECTOR_NETWORK) row.wifiEnabled = false;
        if (current.connection == CONNECTOR_USB) row.usbEnabled = false;
        return;
    }
}

void PrinterConnectionPresenter::OnSearchDevices(QList<PrinterItemData>& rows) {
    rows.clear();
    usbResults_.clear();
    networkResults_.clear();
    JovConfigWrapper* config = Config();
    const int group = config ? config->GetSupportedPrinterGroup() : 0;
    networkResults_ = searcher_(CONNECTOR_NETWORK, group);
    QThread::msleep(static_cast<unsigned long>(std::max(searchPauseMs_, 0)));
    usbResults_ = searcher_(CONNECTOR_USB, group);
    rows = MergeSearchResults(usbResults_, networkResults_);
    if (control_->IsConnected()) DisableCurrentConnection(rows, control_->GetPrinter());
    searched_ = true;
}

void PrinterConnectionPresenter::OnConnectToPrinter(ConnectorType type, QString sn) {
    const QList<SearchingResult> candidates =
        type == CONNECTOR_NETWORK ? networkResults_ : usbResults_;
    if (candidates.isEmpty()) {
        searched_ = false;
        return;
    }
    bool connected = false;
    for (const SearchingResult& candidate : candidates) {
        if (candidate.serialNumber != sn) continue;
        control_->ConnectToPrinter(candidate, false);
        connected = control_->IsConnected();
    }
    if (connected) {
        UpdatePrinterInfo();
        RefreshList();
    }
    searched_ = false;
}

void PrinterConnectionPresenter::OnConnectToVirtualPrinter(PrinterType type) {
    SearchingResult printer;
    printer.type = type;
    printer.connection = CONNECTOR_VIRTUAL;
    control_->ConnectToPrinter(printer, true);
    UpdatePrinterInfo();
    RefreshList();
}

void PrinterConnectionPresenter::RefreshList() {
    if (!form_) return;
    QList<PrinterItemData> rows = MergeSearchResults(usbResults_, networkResults_);
    DisableCurrentConnection(rows, control_->GetPrinter());
    form_->SetPrinterList(rows);
}

void PrinterConnectionPresenter::UpdatePrinterInfo() {
    if (!form_) return;
    const SearchingResult printer = control_->GetPrinter();
    form_->SetPrinterInfo(printer, control_->GetResinInfo().remaining);
    form_->SetWifiSetupVisible(false);
    if (printer.connection == CONNECTOR_USB && TakesWifiSetup(printer.type)) {
        form_->SetWifiSetupVisible(true);
        form_->SetWifiSetupEnabled(control_->IsConnected());
    }
}

void PrinterConnectionPresenter::OnVisibilityChanged(bool visible) {
    if (visible) {
        UpdatePrinterInfo();
        shownSerial_ = control_->GetPrinter().serialNumber;
        return;
    }
    if (control_->IsConnected() && searched_) {
        control_->Reconnect(true);
        searched_ = false;
    }
    if (control_->IsConnected() && control_->GetPrinter().serialNumber != shownSerial_)
        control_->UpdateFirmware(true);
}

void PrinterConnectionPresenter::OnSetupWifiClicked(PrinterWifiSetupForm* form) {
    wifiPresenter_ = std::make_unique<PrinterWifiSetupPresenter>(form, control_, nullptr);
    connect(wifiPresenter_.get(), &PrinterWifiSetupPresenter::singalErrorOccurred, this,
            &PrinterConnectionPresenter::OnErrorOccurred, Qt::DirectConnection);
    wifiPresenter_->ShowForm();
}

void PrinterConnectionPresenter::OnPrinterRenamed(const QString& name) {
    // The card and the current printer's row of the list.
    const QString serial = control_->GetPrinter().serialNumber;
    for (QList<SearchingResult>* results : {&usbResults_, &networkResults_})
        for (SearchingResult& printer : *results)
            if (!serial.isEmpty() && printer.serialNumber == serial) printer.name = name;
    UpdatePrinterInfo();
    RefreshList();
}

void PrinterConnectionPresenter::OnErrorOccurred(int code) {
    if (code != 0) emit signalErrorOccurred(code);
}
