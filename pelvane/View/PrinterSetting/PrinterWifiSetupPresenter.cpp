#include "View/PrinterSetting/PrinterWifiSetupPresenter.h"

#include <QThread>
#include <QtDebug>

#include <atomic>
#include <memory>

#include "Common/JovConnectWrapper.h"
#include "Common/WaitCursor.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "View/ErrorMessages.h"
#include "View/PrinterSetting/PrinterWifiSetupForm.h"

namespace {

struct ApState {
    bool connected = false;
    QString ssid;
    QString ip;
};

void Sleep(int ms) {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace

PrinterWifiSetupPresenter::PrinterWifiSetupPresenter(PrinterWifiSetupForm* form,
                                                     PrinterControlRefactoring* control,
                                                     QObject* parent)
    : QObject(parent), form_(form), control_(control), wrapper_(control->GetConnectWrapper()) {
    connect(form, &PrinterWifiSetupForm::signalVisibilityChanged, this,
            &PrinterWifiSetupPresenter::OnVisibilityChanged, Qt::DirectConnection);
    connect(form, &PrinterWifiSetupForm::signalChangePtrName, this,
            &PrinterWifiSetupPresenter::OnChangedPtrName, Qt::DirectConnection);
    connect(form, &PrinterWifiSetupForm::signalSearchApList, this,
            &PrinterWifiSetupPresenter::OnSearchApList, Qt::DirectConnection);
    connect(form, &PrinterWifiSetupForm::signalConnectToAp, this,
            &PrinterWifiSetupPresenter::OnConnectToAp, Qt::DirectConnection);
    connect(form, &PrinterWifiSetupForm::signalDisconnectAp, this,
            &PrinterWifiSetupPresenter::OnDisonnectAp, Qt::DirectConnection);
    connect(form, &PrinterWifiSetupForm::signalApSelected, this,
            &PrinterWifiSetupPresenter::OnApSelected, Qt::DirectConnection);
}

void PrinterWifiSetupPresenter::ShowForm() {
    if (form_) form_->show();
}

int PrinterWifiSetupPresenter::ReportCode(int result) {
    return ConnectionErrorCode(result);
}

void PrinterWifiSetupPresenter::Report(int result) {
    OnErrorOccurred(ReportCode(result == kTimedOut ? kNoAnswer : result));
}

void PrinterWifiSetupPresenter::OnErrorOccurred(int err) {
    if (err != 0) emit singalErrorOccurred(err);
}

int PrinterWifiSetupPresenter::CallTimeoutMs() const {
    return control_->GetCallTimeoutMs();
}

int PrinterWifiSetupPresenter::Ask(std::function<int(JovConnectWrapper&)> call, int timeoutMs) {
    ActionSync* executor = control_->GetActionSync();
    if (executor == nullptr || wrapper_ == nullptr) return -1;
    auto result = std::make_shared<std::atomic<int>>(kTimedOut);
    JovConnectWrapper* binding = wrapper_;
    const bool done = executor->Run(
        [result, binding, call = std::move(call)] { *result = call(*binding); }, timeoutMs);
    return done ? result->load() : kTimedOut;
}

void PrinterWifiSetupPresenter::OnVisibilityChanged(bool visible) {
    if (!visible) return;
    if (control_->GetPrinter().connection != 0 || !control_->CheckConnection()) {
        OnErrorOccurred(kErrorNotOnUsb);
        return;
    }
    const WaitCursor wait;
    if (form_) form_->SetPrinterName(control_->GetPrinterName());
    RefreshApState();
}

void PrinterWifiSetupPresenter::RefreshApState() {
    auto state = std::make_shared<ApState>();
    const int result = Ask(
        [state](JovConnectWrapper& b) {
            return b.API_IsconnectedAp(&state->connected, state->ssid, state->ip);
        },
        CallTimeoutMs());
    Report(result);
    if (!form_) return;
    // After a time-out the call may still write into state: it is not read.
    const ApState now = result == kTimedOut ? ApState() : *state;
    if (now.connected && !now.ssid.isEmpty())
        form_->ShowConnectedAp(now.ssid, now.ip);
    else
        form_->ShowDisconnectedAp();
}

void PrinterWifiSetupPresenter::OnSearchApList(QList<QString>& list) {
    auto names = std::make_shared<QStringList>();
    // The six tries and their pauses run inside the one bounded call.
    const int bound = kApListTries * CallTimeoutMs() + (kApListTries - 1) * kApListPauseMs;
    const int result =
        Ask([names](JovConnectWrapper& b) { return b.API_GetApList(*names); }, bound);
    Report(result);
    if (result != kTimedOut) list.append(*names);
}

void PrinterWifiSetupPresenter::OnApSelected(const QString& apName) {
    if (apName.isEmpty()) return;
    auto values = std::make_shared<std::pair<int, int>>(0, 0);
    const int result = Ask(
        [apName, values](JovConnectWrapper& b) {
            return b.API_GetApAttribute(apName, &values->first, &values->second);
        },
        CallTimeoutMs());
    if (result != 0) {
        Report(result);
        return;
    }
    const int security = values->second;
    if (security <= 0) return;
    qInfo().noquote() << QString("ssid:%1, security:%2").arg(apName).arg(security);
    if (form_) form_->SetPasswordEnabled(security > 1);
}

void PrinterWifiSetupPresenter::OnConnectToAp(QString ssid, QString password) {
    const int result =
        Ask([ssid, password](JovConnectWrapper& b) { return b.API_ConnectAp(ssid, password); },
            CallTimeoutMs());
    if (result != 0) {
        Report(result);
        return;
    }
    Sleep(settleMs_);
    auto state = std::make_shared<ApState>();
    const int read = Ask(
        [state](JovConnectWrapper& b) {
            return b.API_IsconnectedAp(&state->connected, state->ssid, state->ip);
        },
        CallTimeoutMs());
    Report(read);
    const ApState now = read == kTimedOut ? ApState() : *state;
    if (now.connected && !now.ssid.isEmpty()) {
        if (form_) form_->ShowConnectedAp(now.ssid, now.ip);
    } else {
        OnErrorOccurred(kErrorNotJoined);
    }
}

void PrinterWifiSetupPresenter::OnDisonnectAp() {
    const int result =
        Ask([](JovConnectWrapper& b) { return b.API_DisconnectAp(); }, CallTimeoutMs());
    if (result != 0) {
        Report(result);
        return;
    }
    Sleep(settleMs_);
    RefreshApState();
}

void PrinterWifiSetupPresenter::OnChangedPtrName(QString newName, bool& noError) {
    control_->SetNickName(newName, noError);
}
