/*
 * Turns each signal of the dialog into a library call on the control's executor and each answer
 * into a form update or an error signal. Request carries the calls and Report judges their
 * results; data written by a call sits in a shared_ptr held by both sides, so a call that ends
 * late still writes to live memory. Joining and leaving take three steps: the call, a settling
 * wait on a timer, and a read of the resulting state. pending_ counts calls, waits and renames
 * alike, and the form is released when it falls to 0.
 */
#include "View/PrinterSetting/PrinterWifiSetupPresenter.h"

#include <QTimer>
#include <QtDebug>

#include <atomic>
#include <memory>

#include "Common/JovConnectWrapper.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "View/ErrorMessages.h"
#include "View/PrinterSetting/PrinterWifiSetupForm.h"

namespace {

// The default value stands for no network, which RefreshApState uses after a failed read.
struct ApState {
    bool connected = false;
    QString ssid;
    QString ip;
};

}  // namespace

PrinterWifiSetupPresenter::PrinterWifiSetupPresenter(PrinterWifiSetupForm* form,
                                                     PrinterControlRefactoring* control,
                                                     QObject* parent)
    : QObject(parent), form_(form), control_(control), wrapper_(control->GetConnectWrapper()) {
    // Direct connections run the slot inside the form's emit, so the form is already busy when the
    // click handler returns and a second click finds busy_ set.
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

// True only for 0, so callers can stop on false without reporting again. The connection is dropped
// before the message goes out; answers that fail afterwards meet the IsConnected test and stay
// silent.
bool PrinterWifiSetupPresenter::Report(int result, const char* what) {
    if (result == 0) return true;
    // A printer lost meanwhile has had its one message (from this page or
    // the status poll): what fails after that is its consequence.
    if (!control_->IsConnected()) return false;
    if (result == kTimedOut) result = kNoAnswer;
    if (result == kNoAnswer) {
        // No usable reply: the printer is lost, said as every page says it.
        control_->LoseConnection(what, result);
        OnErrorOccurred(PrinterControlRefactoring::kErrorConnectFailed);
        return false;
    }
    // Other results are real replies: they are reported and the connection is kept.
    OnErrorOccurred(ReportCode(result));
    return false;
}

void PrinterWifiSetupPresenter::OnErrorOccurred(int err) {
    if (err != 0) emit singalErrorOccurred(err);
}

int PrinterWifiSetupPresenter::CallTimeoutMs() const {
    return control_->GetCallTimeoutMs();
}

void PrinterWifiSetupPresenter::Request(std::function<int(JovConnectWrapper&)> call, int timeoutMs,
                                        std::function<void(int)> done) {
    ActionSync* executor = control_->GetActionSync();
    // Counted before the executor is checked, because the path without a library also ends in
    // answer, which counts down.
    ++pending_;
    if (form_) form_->SetBusy(true);
    const auto answer = [this, done](int result) {
        // The form is released before done runs, so a step that goes on to wait must set it busy
        // again itself.
        if (--pending_ == 0 && form_) form_->SetBusy(false);
        done(result);
    };
    if (executor == nullptr || wrapper_ == nullptr) {
        // Queued, so done never runs inside Request and callers see the same order with or without
        // a library. With this as context, the call is dropped if the presenter is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [answer] { answer(-1); }, Qt::QueuedConnection);
        return;
    }
    auto result = std::make_shared<std::atomic<int>>(kTimedOut);
    // The wrapper's pointer is copied so that the posted call does not reach through this, which
    // may be gone by the time it runs.
    JovConnectWrapper* binding = wrapper_;
    executor->Post(
        [result, binding, call = std::move(call)] { *result = call(*binding); }, timeoutMs, this,
        [result, answer](ActionSync::Outcome outcome) {
            // The stored result is read only for an answered call, as after the bound the call may
            // still be writing it.
            answer(outcome == ActionSync::Outcome::kAnswered ? result->load() : kTimedOut);
        });
}

void PrinterWifiSetupPresenter::OnVisibilityChanged(bool visible) {
    if (!visible) return;
    // A connection value other than 0 counts as not USB. The dialog stays open but nothing is
    // requested from the printer.
    if (control_->GetPrinter().connection != 0 || !control_->IsConnected()) {
        OnErrorOccurred(kErrorNotOnUsb);
        return;
    }
    if (form_) form_->SetPrinterName(control_->GetPrinterName());
    RefreshApState();
}

// Used at each showing and after a leave. A failed read is reported and then shown as no network,
// which leaves the list and the key open for input.
void PrinterWifiSetupPresenter::RefreshApState() {
    auto state = std::make_shared<ApState>();
    Request(
        [state](JovConnectWrapper& b) {
            return b.API_IsconnectedAp(&state->connected, state->ssid, state->ip);
        },
        CallTimeoutMs(),
        [this, state](int result) {
            const bool ok = Report(result, "Wi-Fi state read failed:");
            if (!form_) return;
            // After a time-out the call may still write into state: it is not read.
            const ApState now = ok ? *state : ApState();
            if (now.connected && !now.ssid.isEmpty())
                form_->ShowConnectedAp(now.ssid, now.ip);
            else
                form_->ShowDisconnectedAp();
        });
}

void PrinterWifiSetupPresenter::OnSearchApList() {
    SearchApList(1);
}

void PrinterWifiSetupPresenter::SearchApList(int attempt) {
    auto names = std::make_shared<QStringList>();
    // One try per request, within the call bound, and the pause between two
    // on a timer: the executor is free between tries, so the status poll
    // goes on and a printer that does not answer is lost as on any page.
    Request([names](JovConnectWrapper& b) { return b.API_GetApList(*names, 1); }, CallTimeoutMs(),
            [this, names, attempt](int result) {
                // A try without an answer in time lost the printer: no more.
                const bool answered = result != kTimedOut && result != -1;
                // Attempts run from 1 to kApListTries: with 6 tries there are at most 5 pauses,
                // and the failure of attempt 6 falls through to the report. A lost connection ends
                // the tries early.
                if (result != 0 && answered && attempt < kApListTries && control_->IsConnected()) {
                    // Request has just released the form, so the pause sets it busy again and
                    // counts as pending; otherwise a click could start a second search in between.
                    if (form_) form_->SetBusy(true);
                    ++pending_;
                    QTimer::singleShot(apListPauseMs_, this, [this, attempt] {
                        if (--pending_ == 0 && form_) form_->SetBusy(false);
                        SearchApList(attempt + 1);
                    });
                    return;
                }
                // The names the library gave, also with a failure after them.
                const QStringList found = answered ? *names : QStringList();
                Report(result, "Wi-Fi access-point search failed:");
                // An empty list after a success is still shown. After a failure the list opens
                // only if some names arrived, in addition to the error.
                if (form_ && (result == 0 || !found.isEmpty())) form_->ShowApList(found);
            });
}

void PrinterWifiSetupPresenter::OnApSelected(const QString& apName) {
    // An empty name comes from clearing the list, not from a choice.
    if (apName.isEmpty()) return;
    auto values = std::make_shared<std::pair<int, int>>(0, 0);
    Request(
        [apName, values](JovConnectWrapper& b) {
            return b.API_GetApAttribute(apName, &values->first, &values->second);
        },
        CallTimeoutMs(),
        [this, apName, values](int result) {
            if (!Report(result, "Wi-Fi access-point read failed:")) return;
            const int security = values->second;
            // A value of 0 or less tells nothing about the network, so the key field stays as it
            // is.
            if (security <= 0) return;
            qInfo().noquote() << QString("ssid:%1, security:%2").arg(apName).arg(security);
            // A security of 1 disables and empties the key field; 2 or more enables it.
            if (form_) form_->SetPasswordEnabled(security > 1);
        });
}

void PrinterWifiSetupPresenter::OnConnectToAp(QString ssid, QString password) {
    Request([ssid, password](JovConnectWrapper& b) { return b.API_ConnectAp(ssid, password); },
            CallTimeoutMs(),
            [this](int result) {
                if (!Report(result, "Wi-Fi join failed:")) return;
                // The printer needs a moment on the new network: the form
                // stays busy until the state is read back.
                if (form_) form_->SetBusy(true);
                ++pending_;
                QTimer::singleShot(settleMs_, this, [this] {
                    // The form is not released here, because ReadJoinedState counts up again at
                    // once. The timer has this as context and does not fire once the presenter is
                    // gone.
                    --pending_;
                    ReadJoinedState();
                });
            });
}

void PrinterWifiSetupPresenter::ReadJoinedState() {
    auto state = std::make_shared<ApState>();
    Request(
        [state](JovConnectWrapper& b) {
            return b.API_IsconnectedAp(&state->connected, state->ssid, state->ip);
        },
        CallTimeoutMs(),
        [this, state](int result) {
            // Unlike RefreshApState, a failure leaves the form as it was, so the chosen network
            // and the typed key remain for another try.
            if (!Report(result, "Wi-Fi state read failed:")) return;
            if (state->connected && !state->ssid.isEmpty()) {
                if (form_) form_->ShowConnectedAp(state->ssid, state->ip);
            } else {
                // The read itself succeeded, so Report stayed silent and the failed join needs its
                // own code.
                OnErrorOccurred(kErrorNotJoined);
            }
        });
}

void PrinterWifiSetupPresenter::OnDisonnectAp() {
    Request([](JovConnectWrapper& b) { return b.API_DisconnectAp(); }, CallTimeoutMs(),
            [this](int result) {
                if (!Report(result, "Wi-Fi leave failed:")) return;
                if (form_) form_->SetBusy(true);
                ++pending_;
                QTimer::singleShot(settleMs_, this, [this] {
                    --pending_;
                    // Shows what the printer reports after the wait, even if it is still on a
                    // network.
                    RefreshApState();
                });
            });
}

void PrinterWifiSetupPresenter::OnChangedPtrName(QString newName) {
    // For a printer type that takes no name the request ends here, without a message.
    if (!PrinterControlRefactoring::TakesNickName(control_->GetPrinterType())) return;
    // The rename does not go through Request, so it keeps the count and the busy state itself.
    ++pending_;
    if (form_) form_->SetBusy(true);
    control_->SetNickNameAsync(newName, this, [this](bool ok) {
        // Released first, because ShowNameChanged runs a message box and the form would otherwise
        // keep its wait cursor behind it.
        if (--pending_ == 0 && form_) form_->SetBusy(false);
        if (ok && form_) form_->ShowNameChanged();
    });
}
