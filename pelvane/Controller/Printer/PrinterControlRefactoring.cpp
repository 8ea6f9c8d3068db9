/*
 * Holds the link to one current printer and what is known of it: status, resin, tank, name and
 * print settings. Printer queries run on the binding's ActionSync executor within a time bound,
 * and their answers come back to this object's thread, where the members are changed and the
 * signals emitted. ConnectToPrinter starts a connection and numbers it, so that answers about an
 * earlier printer can be told apart. While connected, a timer on its own thread polls the printer
 * and hands each result to ApplyPoll. Failed polls, checks and status requests meet in
 * Disconnected, which clears the printer's data and stops the polling.
 */
#include "Controller/Printer/PrinterControlRefactoring.h"

#include <QDebug>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <memory>

#include "Common/JovConnectWrapper.h"
#include "Common/Translation.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterFirmwareUpdater.h"
#include "Controller/Printer/PrinterModels.h"
#include "Setting/PrinterSetting.h"

namespace {

// A library that cannot be bound is logged and becomes null, so the object can still be built
// without it. GetActionSync then gives null, and Ask and AskAsync answer kNoBinding before they
// touch the pointer.
JovConnectWrapper* BindLibrary() {
    try {
        return &JovConnectWrapper::Instance();
    } catch (const char* message) {
        qWarning() << message;
    } catch (const std::exception& error) {
        qWarning() << error.what();
    }
    return nullptr;
}

// The name is left out, so a printer that was only renamed still counts as the same one.
// ResetPrinterData clears the serial number and the connection, so a USB or network printer that
// was lost no longer matches and can be chosen again.
bool SamePrinter(const SearchingResult& a, const SearchingResult& b) {
    return a.serialNumber == b.serialNumber && a.type == b.type && a.connection == b.connection &&
           a.address == b.address;
}

}  // namespace

// What one tick of the status timer read.
struct PrinterControlRefactoring::Poll {
    int statusResult = 0;
    int rawStatus = PRINTER_STATUS_UNCONNECTED;
    // Resin and tank results start at -1, and ApplyPoll takes a value only on 0, so a read that
    // failed leaves the last known value in place.
    int resinResult = -1;
    ResinInfo resin;
    int tankResult = -1;
    int tank = TANK_UNKNOWN;
};

PrinterControlRefactoring::PrinterControlRefactoring(QObject* parent)
    : PrinterControlRefactoring(BindLibrary(), parent) {}

PrinterControlRefactoring::PrinterControlRefactoring(JovConnectWrapper* binding, QObject* parent)
    : QObject(parent), binding_(binding) {
    // Qt needs these types registered by name before it can carry them as arguments of a queued
    // signal from one thread to another.
    qRegisterMetaType<PrinterType>("PrinterType");
    qRegisterMetaType<PrinterStatus>("PrinterStatus");
    qRegisterMetaType<SearchingResult>("SearchingResult");
    qRegisterMetaType<ResinInfo>("ResinInfo");
    qRegisterMetaType<TankType>("TankType");
    // Until the settings choose, jobs are sliced at 0.1 mm.
    resinData_.layerHeight = 0.1;
}

PrinterControlRefactoring::~PrinterControlRefactoring() {
    // Waits for the status thread to end. PollOnce runs there with a plain pointer to this object,
    // so the thread must be gone before the members are.
    StopStatusTimer();
}

// ---- Rules ------------------------------------------------------------------

int PrinterControlRefactoring::MapPrinterStatus(int raw) {
    // The raw numbers and the returned ones are different scales: raw 6 means printing, while a
    // raw value not listed here, such as 13, 14 or 16, returns 6.
    switch (raw) {
        case -1:
            return PRINTER_STATUS_UNCONNECTED;
        case 0:
            return PRINTER_STATUS_IDLE;
        case 1:
        case 6:
        case 10:
            return PRINTER_STATUS_PRINTING;
        case 2:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 11:
            return PRINTER_STATUS_PAUSE;
        case 3:
            return PRINTER_STATUS_ERROR;
        case 12:
            return PRINTER_STATUS_FINISH;
        case 15:
            return PRINTER_STATUS_UPGRADING;
        default:
            return 6;
    }
}

int PrinterControlRefactoring::UdpPortForType(int type) {
    return PrinterModelOf(type).discoveryPortUdp;
}

// Writes a 1 and then the code in upper-case hex, padded to three digits: 10 gives "100A" and 300
// gives "112C". Padding never cuts, so 4096 gives the longer "11000". A negative code, which
// RequestErrorMessage uses for "not read", gives an empty text.
QString PrinterControlRefactoring::ErrorCodeText(int code) {
    if (code < 0) return QString();
    return QStringLiteral("1") +
           QString::number(code, 16).toUpper().rightJustified(3, QLatin1Char('0'));
}

bool PrinterControlRefactoring::TakesNickName(int type) {
    return PrinterModelOf(type).takesNickName;
}

// ---- Calls ------------------------------------------------------------------

void PrinterControlRefactoring::SetCallTimeoutMs(int ms) {
    // Zero and negative bounds become 1 ms. The value is read anew for each call, also on the
    // status thread by PollOnce, so a change does not affect a call already waiting.
    callTimeoutMs_ = std::max(ms, 1);
}

// Blocks the calling thread until the answer or the bound. Beside the call's own result it can
// return kNoBinding (no library), kBusy (the call never began because other work held the
// executor) or kNoAnswer (the printer did not reply in time).
int PrinterControlRefactoring::Ask(std::function<int(JovConnectWrapper&)> call) {
    ActionSync* executor = GetActionSync();
    if (executor == nullptr) return kNoBinding;
    struct State {
        std::atomic<bool> started{false};
        int result = kNoAnswer;
    };
    // Shared and not on the stack, because a call that was given up on may still be running after
    // Ask has returned and then writes its result here. For the same reason callers pass their
    // output through shared pointers.
    auto state = std::make_shared<State>();
    JovConnectWrapper* binding = binding_;
    const bool done = executor->Run(
        [state, binding, call = std::move(call)] {
            state->started = true;
            state->result = call(*binding);
        },
        callTimeoutMs_);
    // The result is read only when the action has ended. Before that the executor may still be
    // writing it, so the other paths look only at the atomic flag.
    if (done) return state->result;
    if (state->started) return kNoAnswer;
    // A call given up on earlier still waits for the printer: it does not
    // answer.
    return executor->IsHeldByLateAction() ? kNoAnswer : kBusy;
}

void PrinterControlRefactoring::AskAsync(std::function<int(JovConnectWrapper&)> call,
                                         QObject* context, std::function<void(int)> done) {
    ActionSync* executor = GetActionSync();
    if (executor == nullptr) {
        // Queued although the answer is already known, so that done does not run inside this call,
        // while the caller may still be setting up.
        QMetaObject::invokeMethod(
            context, [done] { done(kNoBinding); }, Qt::QueuedConnection);
        return;
    }
    auto result = std::make_shared<int>(kNoAnswer);
    JovConnectWrapper* binding = binding_;
    // The action captures the binding and the shared result but not this object, so a call that
    // ends late touches no member of it.
    executor->Post([result, binding, call = std::move(call)] { *result = call(*binding); },
                   callTimeoutMs_, context,
                   [result, done](ActionSync::Outcome outcome) {
                       switch (outcome) {
                           case ActionSync::Outcome::kAnswered:
                               done(*result);
                               break;
                           case ActionSync::Outcome::kBusy:
                               done(kBusy);
                               break;
                           default:
                               done(kNoAnswer);
                       }
                   });
}

void PrinterControlRefactoring::CallPrinterAsync(std::function<int(JovConnectWrapper&)> call,
                                                 QObject* context, std::function<void(int)> done) {
    const int bound = callTimeoutMs_;
    // Turns a missing answer into 1, the result PrintRequestController knows as "no usable reply",
    // so callers handle only codes of the library's kind. The connection state is not changed
    // here; that is left to the caller, for instance through LoseConnection. The bound is copied
    // so that the log names the one this call was started with.
    AskAsync(std::move(call), context, [done, bound](int result) {
        if (IsNoResult(result)) {
            qWarning() << "printer call: no answer within" << bound << "ms";
            result = 1;
        }
        done(result);
    });
}

// The blocking form of CallPrinterAsync, with the same 1 for a missing answer.
int PrinterControlRefactoring::CallPrinter(std::function<int(JovConnectWrapper&)> call) {
    const int result = Ask(std::move(call));
    if (IsNoResult(result)) {
        qWarning() << "printer call: no answer within" << callTimeoutMs_.load() << "ms";
        return 1;
    }
    return result;
}

void PrinterControlRefactoring::ReportError(int result) {
    if (result == 0 || errorsSuppressed_) return;
    // These three are this class's own results and not codes of the library, so adding kErrorBase
    // to them would make a number that names no library error. They are reported as a failed
    // connection instead.
    const bool noResult = result == kNoBinding || result == kBusy || result == kNoAnswer;
    emit signalErrorOccurred(noResult ? kErrorConnectFailed : result + kErrorBase);
}

// ---- State ------------------------------------------------------------------

bool PrinterControlRefactoring::IsConnected() const {
    return connected_;
}

SearchingResult PrinterControlRefactoring::GetPrinter() const {
    return printer_;
}

int PrinterControlRefactoring::GetPrinterType() const {
    return printer_.type;
}

QString PrinterControlRefactoring::GetSerialNumber() const {
    return printer_.serialNumber;
}

QString PrinterControlRefactoring::GetPrinterName() const {
    return printerName_;
}

ResinInfo PrinterControlRefactoring::GetResinInfo() const {
    return resinInfo_;
}

TankType PrinterControlRefactoring::GetTankType() const {
    return tankType_;
}

ResinData PrinterControlRefactoring::GetResinData() const {
    return resinData_;
}

void PrinterControlRefactoring::SetResinData(const ResinData& data) {
    resinData_ = data;
    emit signalLayerHeightChanged(resinData_.layerHeight);
}

double PrinterControlRefactoring::GetLayerHeight() const {
    return resinData_.layerHeight;
}

// The two values differ after a disconnect: ResetPrinterData clears the version, while the name
// stays that of the last printer connected.
void PrinterControlRefactoring::GetEngineVersionAndName(QString& version, QString& name) const {
    version = engineVersion_;
    name = lastPrinterName_;
}

JovConnectWrapper* PrinterControlRefactoring::GetConnectWrapper() const {
    return binding_;
}

ActionSync* PrinterControlRefactoring::GetActionSync() const {
    return binding_ ? binding_->GetExecutor() : nullptr;
}

// Answers from memory without asking the printer. While the timer runs, the last poll counts;
// otherwise it is the last status read by a connect, a request or an earlier poll.
int PrinterControlRefactoring::GetPrinterStatus() const {
    if (!connected_) return PRINTER_STATUS_UNCONNECTED;
    if (IsStatusTimerRunning()) return timerStatus_;
    return lastStatus_;
}

int PrinterControlRefactoring::ApplyStatusAnswer(int result, int raw) {
    // The connection may have been lost by another path while this answer was on its way; that
    // loss has been handled already and is not reported a second time.
    if (!connected_) return PRINTER_STATUS_UNCONNECTED;
    // A send holding the executor says nothing about the printer.
    if (result == kBusy) return GetPrinterStatus();
    if (result != 0) {
        // Disconnected before the message, as the status timer does.
        Disconnected("Get printer status failed:", result);
        ReportError(result);
        return PRINTER_STATUS_UNCONNECTED;
    }
    lastStatus_ = MapPrinterStatus(raw);
    return GetPrinterStatus();
}

void PrinterControlRefactoring::RequestPrinterStatus(QObject* context,
                                                     std::function<void(int)> done) {
    // With the timer running the last poll is recent enough, so no further call is put on the
    // executor. The answer is still queued, so done never runs before this method returns.
    if (!connected_ || IsStatusTimerRunning()) {
        const int status = GetPrinterStatus();
        QMetaObject::invokeMethod(
            context, [done, status] { done(status); }, Qt::QueuedConnection);
        return;
    }
    // The answer is delivered to this object and not to context, because the status must be stored
    // even when the asker has been destroyed meanwhile. The QPointer then decides whether done is
    // still called.
    auto raw = std::make_shared<int>(PRINTER_STATUS_UNCONNECTED);
    const unsigned number = connectNumber_;
    AskAsync([raw](JovConnectWrapper& binding) { return binding.API_GetPrinterStatus(raw.get()); },
             this,
             [this, context = QPointer<QObject>(context), done, raw, number](int result) {
                 // Another printer was chosen meanwhile: this answer is not about it.
                 const int status = number == connectNumber_ ? ApplyStatusAnswer(result, *raw)
                                                             : GetPrinterStatus();
                 if (context) done(status);
             });
}

bool PrinterControlRefactoring::ApplyCheckAnswer(int result) {
    // Busy says nothing about the printer, so the state stays as it was. False therefore means
    // "not confirmed" and not always "disconnected".
    if (result == kBusy) return false;
    if (result == 0) {
        SetConnected(true);
        return true;
    }
    if (connected_) Disconnected("Check connection failed:", result);
    return false;
}

// Blocks for up to the call timeout; CheckConnectionAsync does the same without waiting.
bool PrinterControlRefactoring::CheckConnection() {
    auto raw = std::make_shared<int>(PRINTER_STATUS_UNCONNECTED);
    return ApplyCheckAnswer(
        Ask([raw](JovConnectWrapper& binding) { return binding.API_GetPrinterStatus(raw.get()); }));
}

void PrinterControlRefactoring::CheckConnectionAsync(QObject* context,
                                                     std::function<void(bool)> done) {
    auto raw = std::make_shared<int>(PRINTER_STATUS_UNCONNECTED);
    const unsigned number = connectNumber_;
    AskAsync(
        [raw](JovConnectWrapper& binding) { return binding.API_GetPrinterStatus(raw.get()); }, this,
        [this, context = QPointer<QObject>(context), done, number](int result) {
            // When another printer was chosen meanwhile, the old answer must not disconnect the
            // new one, so done gets the current state instead.
            const bool answered = number == connectNumber_ ? ApplyCheckAnswer(result) : connected_;
            if (context) done(answered);
        });
}

// ---- Connection ---------------------------------------------------------------

void PrinterControlRefactoring::SetConnected(bool connected) {
    if (!connected) {
        // A lost connection is also the status every view shows, also when
        // no poll found it (a failed call, a send that lost the printer).
        const bool statusChanged = connected_ || (lastTimerStatus_ != kNoStatus &&
                                                  lastTimerStatus_ != PRINTER_STATUS_UNCONNECTED);
        // All state is cleared before the first signal, so slots that query this object already
        // see the lost connection. statusChanged has to be worked out above, since it depends on
        // connected_ before it is cleared. StopStatusTimer waits for the status thread, so this
        // must not be called from that thread.
        ResetPrinterData();
        StopStatusTimer();
        connected_ = false;
        if (statusChanged) lastTimerStatus_ = PRINTER_STATUS_UNCONNECTED;
        emit signalConnectionChanged(false);
        if (statusChanged) emit signalPrinterStatusChanged(PRINTER_STATUS_UNCONNECTED);
        return;
    }
    const bool was = connected_;
    connected_ = true;
    // Emitted only on the change from false to true. ApplyPoll calls SetConnected(true) on each
    // good tick, which would otherwise send one signal per tick.
    if (!was) emit signalConnectionChanged(true);
}

void PrinterControlRefactoring::Disconnected(const char* what, int result) {
    if (result == kNoAnswer)
        qWarning() << what << "no answer within" << callTimeoutMs_.load() << "ms";
    else if (result == kNoBinding)
        qWarning() << what << "no connection library";
    else
        qWarning() << what << result;
    SetConnected(false);
}

// Lets several callers notice the same loss while only the first one acts on it: once connected_
// is false the call does nothing. It logs and disconnects, but emits no error code.
void PrinterControlRefactoring::LoseConnection(const char* what, int result) {
    if (connected_) Disconnected(what, result);
}

void PrinterControlRefactoring::ResetPrinterData() {
    // Type, name and address stay, and MakeCurrent needs the old type to see whether it changed.
    // The virtual connection set next also makes Reconnect do nothing after a loss.
    printer_.serialNumber.clear();
    printer_.connection = CONNECTOR_VIRTUAL;
    printerName_.clear();
    engineVersion_.clear();
    tankType_ = TANK_UNKNOWN;
    resinInfo_ = ResinInfo();
    openModeSupported_ = false;
    timerStatus_ = PRINTER_STATUS_UNCONNECTED;
    lastStatus_ = PRINTER_STATUS_UNCONNECTED;
}

void PrinterControlRefactoring::MakeCurrent(const SearchingResult& printer) {
    const PrinterType previous = printer_.type;
    printer_ = printer;
    // The print scale is kept per printer type: read that of the new printer.
    PrinterSetting::Instance().SetPrinterType(printer.type);
    PrinterSetting::Instance().LoadSetting();
    // Both signals come after the settings were loaded, so slots read those of the new printer.
    // The type signal is left out when one printer replaces another of the same type.
    if (printer.type != previous) emit signalPrinterTypeChanged(printer.type);
    emit signalPrinterChanged(printer_);
}

void PrinterControlRefactoring::ConnectToPrinter(const SearchingResult& printer, bool startTimer) {
    if (SamePrinter(printer, printer_)) {
        // Already current: said at once, as a connect that ended.
        if (!connecting_) emit signalConnectFinished(connected_);
        return;
    }
    // Makes answers still under way stale, because each compares the number it was started with.
    // If a connect to A holds 4 and one to B then takes 5, A's answer finds 4 against 5 and is
    // dropped. connected_ is not cleared here, so moving from one connected printer to another
    // emits no signalConnectionChanged unless the new connect fails.
    const unsigned number = ++connectNumber_;
    StopStatusTimer();
    ResetPrinterData();
    if (binding_) binding_->API_SetUpdPort(UdpPortForType(printer.type));
    if (printer.connection != CONNECTOR_USB && printer.connection != CONNECTOR_NETWORK) {
        connecting_ = false;
        // Must come before MakeCurrent: SetConnected(false) clears the serial number and
        // connection of printer_, which would wipe the record just stored.
        SetConnected(false);
        MakeCurrent(printer);
        emit signalConnectFinished(false);
        return;
    }
    // Filled on the executor and read on this object's thread once the call has answered. Results
    // that stay -1 mark values the model was not asked for.
    struct Read {
        int status = PRINTER_STATUS_UNCONNECTED;
        QString version, n, model, identity, c, nickname;
        int tankResult = -1;
        int tank = TANK_UNKNOWN;
        int resinResult = -1;
        ResinInfo resin;
        int openModeResult = -1;
        bool openMode = false;
    };
    auto read = std::make_shared<Read>();
    const bool usb = printer.connection == CONNECTOR_USB;
    const int type = printer.type;
    const QString address = printer.address;
    connecting_ = true;
    const auto call = [read, usb, type, address](JovConnectWrapper& binding) {
        int r = usb ? binding.API_ConnectDeviceBySN(CONNECTOR_USB, address)
                    : binding.API_ConnectNetWorkDevice(address);
        if (r == 0) r = binding.API_GetPrinterStatus(&read->status);
        // Only the connect and the first status decide whether the connection succeeds. The reads
        // below are extras: when one fails, its value keeps its default and the printer still
        // counts as connected.
        if (r != 0) return r;
        binding.API_GetPrinterInfo(read->version, read->n, read->model, read->identity, read->c);
        if (PrinterModelOf(type).family == PrinterFamily::Av120)
            read->tankResult = binding.API_GetTankType(&read->tank);
        ResinInfo& resin = read->resin;
        read->resinResult = binding.API_GetResinInfo2(&resin.status, &resin.remaining, resin.colour,
                                                      &resin.resinId, resin.serialNumber);
        // Read once here, so that no view waits for it later.
        if (PrinterModelOf(type).openModeOffer == OpenModeOffer::WhenPrinterSupports)
            read->openModeResult = binding.API_IsOpenModeSupported(&read->openMode);
        return 0;
    };
    AskAsync(call, this, [this, read, printer, startTimer, number](int result) {
        // A later connect was started: its answer decides.
        if (number != connectNumber_) return;
        connecting_ = false;
        if (result != 0) {
            const bool noAnswer = IsNoResult(result);
            qWarning().noquote() << QStringLiteral("Connect to printer failure: err=%1%2")
                                        .arg(result)
                                        .arg(noAnswer ? QStringLiteral(" (no answer)") : QString());
            // Emitted directly and not through ReportError, so a failed connect carries this one
            // code whatever the cause, also while errorsSuppressed_ is set.
            emit signalErrorOccurred(kErrorConnectFailed);
            SetConnected(false);
            emit signalConnectFinished(false);
            return;
        }
        engineVersion_ = read->version;
        // The range is checked before the cast, so a number outside the enum leaves tankType_ at
        // the TANK_UNKNOWN that ResetPrinterData set.
        if (read->tankResult == 0 && read->tank >= TANK_ZQF && read->tank <= TANK_UNKNOWN)
            tankType_ = TankType(read->tank);
        if (read->resinResult == 0) resinInfo_ = read->resin;
        openModeSupported_ = read->openModeResult == 0 && read->openMode;
        // Status, tank and resin are in place before SetConnected(true) emits, so its slots can
        // read them. The printer's own record follows in MakeCurrent.
        lastStatus_ = MapPrinterStatus(read->status);
        SetConnected(true);
        MakeCurrent(printer);
        printerName_ = printer.name;
        // A printer found without a name is remembered by the model it reported. This copy
        // outlives a disconnect, unlike printerName_.
        lastPrinterName_ = printer.name.isEmpty() ? read->model : printer.name;
        // Has to follow SetConnected(true), because StartStatusTimer refuses while connected_ is
        // false.
        if (startTimer) StartStatusTimer();
        emit signalConnectFinished(true);
    });
}

void PrinterControlRefactoring::Reconnect(bool startTimer) {
    if (printer_.connection == CONNECTOR_VIRTUAL) return;
    const SearchingResult printer = printer_;
    // Without this SamePrinter would find the printer already current, and ConnectToPrinter would
    // return without connecting. The copy above keeps the serial number for the new connection.
    printer_.serialNumber.clear();
    ConnectToPrinter(printer, startTimer);
}

void PrinterControlRefactoring::SetPrinter(const SearchingResult& printer) {
    ConnectToPrinter(printer, true);
}

// ---- Status timer -------------------------------------------------------------

bool PrinterControlRefactoring::IsStatusTimerRunning() const {
    return statusThread_ != nullptr && statusThread_->isRunning();
}

void PrinterControlRefactoring::StartStatusTimer() {
    // A printer that is not connected is not polled: it would fail every
    // tick.
    if (IsStatusTimerRunning() || !connected_) return;
    // Frees a thread object whose thread has ended but which was never deleted, before the
    // pointers are overwritten.
    StopStatusTimer();
    statusThread_ = new QThread();
    statusThread_->setObjectName(QStringLiteral("PrinterStatusTimer"));
    // Has no parent, because Qt does not move an object with a parent to another thread.
    // StopStatusTimer deletes it.
    statusTimer_ = new QTimer();
    statusTimer_->setInterval(statusIntervalMs_);
    statusTimer_->moveToThread(statusThread_);
    QTimer* timer = statusTimer_;
    // A QTimer may be started only on the thread it lives on, so the start is tied to the thread's
    // own signal and not called here.
    connect(statusThread_, &QThread::started, timer, qOverload<>(&QTimer::start));
    // finished comes on the status thread itself, where the timer may stop.
    connect(statusThread_, &QThread::finished, timer, &QTimer::stop, Qt::DirectConnection);
    // With the timer as context the lambda runs on the status thread, so a slow printer holds up
    // that thread and not this object's.
    connect(timer, &QTimer::timeout, timer, [this] { PollOnce(); });
    // No real status equals kNoStatus, so the first tick always announces what it finds.
    // timerStatus_ starts from the last known status, because GetPrinterStatus reads it as soon as
    // the thread runs, a whole interval before that tick.
    lastTimerStatus_ = kNoStatus;
    timerStatus_ = lastStatus_;
    statusThread_->start();
    qInfo().noquote() << QStringLiteral("timer started. Interval: %1").arg(statusIntervalMs_);
}

void PrinterControlRefactoring::StopStatusTimer() {
    if (statusThread_ == nullptr) return;
    if (statusThread_->isRunning()) {
        qInfo() << "timer stopped";
        // A tick waiting on the printer gives up at once.
        stopping_ = true;
        // stopping_ must be set before the wait, or this thread could be held for a whole call
        // timeout by a tick in progress. It is cleared afterwards so that the next timer's polls
        // are not dropped.
        statusThread_->quit();
        statusThread_->wait();
        stopping_ = false;
    }
    // Deleted only after the thread has ended, when no timeout can still be running on the timer.
    delete statusTimer_;
    statusTimer_ = nullptr;
    delete statusThread_;
    statusThread_ = nullptr;
}

void PrinterControlRefactoring::PollOnce() {
    ActionSync* executor = GetActionSync();
    if (executor == nullptr) return;
    struct State {
        std::atomic<bool> started{false};
        Poll poll;
    };
    auto state = std::make_shared<State>();
    JovConnectWrapper* binding = binding_;
    const bool done = executor->Run(
        [state, binding] {
            state->started = true;
            Poll& p = state->poll;
            p.statusResult = binding->API_GetPrinterStatus(&p.rawStatus);
            // A printer that fails the status is not asked for resin and tank, which could each
            // cost another wait.
            if (p.statusResult != 0) return;
            ResinInfo& r = p.resin;
            p.resinResult = binding->API_GetResinInfo2(&r.status, &r.remaining, r.colour,
                                                       &r.resinId, r.serialNumber);
            p.tankResult = binding->API_GetTankType(&p.tank);
        },
        callTimeoutMs_, &stopping_);
    // A poll cut short by StopStatusTimer looks like a missing answer, so it is dropped here and
    // not reported as a lost printer.
    if (stopping_) return;
    // Another caller kept the executor (a job being sent): no news, unless
    // that caller gave up on a printer that does not answer.
    if (!done && !state->started && !executor->IsHeldByLateAction()) return;
    Poll poll;
    // The shared poll is copied only when the action has finished; otherwise the executor may
    // still be filling it, and a fresh Poll carries kNoAnswer instead.
    if (done) {
        poll = state->poll;
    } else {
        poll.statusResult = kNoAnswer;
    }
    // PollOnce is on the status thread, so the members are left to ApplyPoll, which gets its own
    // copy of the values on this object's thread.
    QMetaObject::invokeMethod(
        this, [this, poll] { ApplyPoll(poll); }, Qt::QueuedConnection);
}

void PrinterControlRefactoring::ApplyPoll(const Poll& poll) {
    // A tick that was under way while the timer stopped.
    if (!IsStatusTimerRunning()) return;
    if (poll.statusResult != 0) {
        // Disconnect first: polling stops and every view shows the lost
        // connection before the one message about it waits for the user.
        timerStatus_ = PRINTER_STATUS_UNCONNECTED;
        // Read before Disconnected, which may itself set lastTimerStatus_ and emit the change. The
        // check after it then keeps the signal from being sent twice.
        const bool changed = lastTimerStatus_ != PRINTER_STATUS_UNCONNECTED;
        Disconnected("Printer status polling failed:", poll.statusResult);
        // Disconnected has said it for a printer that was connected.
        if (changed && lastTimerStatus_ != PRINTER_STATUS_UNCONNECTED) {
            lastTimerStatus_ = PRINTER_STATUS_UNCONNECTED;
            emit signalPrinterStatusChanged(PRINTER_STATUS_UNCONNECTED);
        }
        ReportError(poll.statusResult);
        return;
    }
    const int status = MapPrinterStatus(poll.rawStatus);
    timerStatus_ = status;
    if (status == PRINTER_STATUS_UNCONNECTED) {
        // The call itself worked and the printer reported -1, so the connection is dropped without
        // an error message.
        Disconnected("Printer reports no connection:", poll.rawStatus);
    } else {
        SetConnected(true);
        // Kept beside timerStatus_ so that GetPrinterStatus still has the latest status once the
        // timer is stopped, as it is for a firmware update.
        lastStatus_ = status;
    }
    if (status != lastTimerStatus_) {
        lastTimerStatus_ = status;
        emit signalPrinterStatusChanged(PrinterStatus(status));
    }
    // The disconnect above has cleared resin and tank; going on would bring back the values of a
    // printer that is gone.
    if (!connected_) return;
    // A cartridge is recognised by its serial number alone. A poll in which only the remaining
    // amount differs neither changes resinInfo_ nor emits the signal.
    if (poll.resinResult == 0 && poll.resin.serialNumber != resinInfo_.serialNumber) {
        resinInfo_ = poll.resin;
        // Passes the address of the member, which the next cartridge overwrites. A receiver that
        // needs the values later must copy them.
        emit signalPrinterResinChanged(&resinInfo_);
    }
    if (poll.tankResult == 0 && poll.tank >= TANK_ZQF && poll.tank <= TANK_UNKNOWN &&
        TankType(poll.tank) != tankType_) {
        tankType_ = TankType(poll.tank);
        emit signalPrinterTankChanged(tankType_);
    }
}

// ---- Queries and settings -------------------------------------------------------

QString PrinterControlRefactoring::ErrorText(const QString& code) {
    // The key is the prefix and the code text; a code without a text of its
    // own gets the general printer-error text with the code in it.
    static const QString kPrefix = QStringLiteral("M_") + QStringLiteral("PRINTER_ERROR_");
    const Translation* texts = Translation::Instance();
    const QString message = texts->GetText(kPrefix + code);
    // Relies on GetText handing back the key when it has no text for it. Code "100A" looks up
    // "M_PRINTER_ERROR_100A"; if that same key comes back, the general text is used.
    if (message != kPrefix + code) return message;
    return texts->GetText(QStringLiteral("M_PRINTER_ERROR")).arg(code);
}

void PrinterControlRefactoring::RequestErrorMessage(
    QObject* context, std::function<void(bool, QString, QString)> done) {
    if (GetPrinterStatus() != PRINTER_STATUS_ERROR) {
        QMetaObject::invokeMethod(
            context, [done] { done(false, QString(), QString()); }, Qt::QueuedConnection);
        return;
    }
    struct Read {
        int status = 0;
        int error = -1;
    };
    auto read = std::make_shared<Read>();
    // The answer changes no member, so it goes straight to context and needs neither the connect
    // number nor a QPointer as RequestPrinterStatus does.
    AskAsync(
        [read](JovConnectWrapper& binding) {
            return binding.API_GetPrinterStatusWithErrorCode(&read->status, &read->error);
        },
        context,
        [read, done](int result) {
            if (result != 0 || read->status != PRINTER_STATUS_ERROR) {
                done(false, QString(), QString());
                return;
            }
            const QString code = ErrorCodeText(read->error);
            done(true, code, ErrorText(code));
        });
}

// Answers from what the connect read, so views may call it freely. It is false for models whose
// offer does not depend on the printer, since those were never asked.
bool PrinterControlRefactoring::IsOpenModeSupported() const {
    return connected_ && openModeSupported_;
}

// Blocks until the printer answers. ok is set only on success and otherwise left untouched, so the
// caller must start it at false.
void PrinterControlRefactoring::SetNickName(const QString& name, bool& ok) {
    if (!TakesNickName(printer_.type)) return;
    auto readBack = std::make_shared<QString>();
    auto setResult = std::make_shared<int>(-1);
    // The name is read back in the same action, so no other call comes between, and the views show
    // what the printer reports and not what was typed.
    const int result = Ask([name, readBack, setResult](JovConnectWrapper& binding) {
        *setResult = binding.API_SetNickName(name);
        if (*setResult != 0) return *setResult;
        return binding.API_GetNickName(*readBack);
    });
    if (result != 0) {
        ReportError(result);
        return;
    }
    printerName_ = *readBack;
    // The current printer's record carries the name every view shows.
    printer_.name = *readBack;
    ok = true;
    emit signalPrinterNameChanged(*readBack);
}

void PrinterControlRefactoring::SetNickNameAsync(const QString& name, QObject* context,
                                                 std::function<void(bool)> done) {
    if (!TakesNickName(printer_.type)) return;
    auto readBack = std::make_shared<QString>();
    const unsigned number = connectNumber_;
    AskAsync(
        [name, readBack](JovConnectWrapper& binding) {
            const int set = binding.API_SetNickName(name);
            if (set != 0) return set;
            return binding.API_GetNickName(*readBack);
        },
        this,
        [this, context = QPointer<QObject>(context), readBack, done, number](int result) {
            if (result != 0) {
                ReportError(result);
            } else if (number == connectNumber_) {
                printerName_ = *readBack;
                printer_.name = *readBack;
                emit signalPrinterNameChanged(*readBack);
            }
            if (context) done(result == 0);
        });
}

void PrinterControlRefactoring::UpdateFirmwareAsync(bool silent, QObject* context,
                                                    std::function<void(int)> done) {
    const QPointer<QObject> guard(context);
    // The answer is dropped when context has been destroyed. A null context counts as destroyed,
    // so done is not called for it either.
    const auto answer = [guard, done](int result) {
        if (guard && done) done(result);
    };
    // Refusals are delivered from the event loop, so done does not run before UpdateFirmwareAsync
    // has returned.
    const auto answerLater = [this, answer](int result) {
        QTimer::singleShot(0, this, [answer, result] { answer(result); });
    };
    if (!connected_ || printer_.connection != CONNECTOR_USB || binding_ == nullptr) {
        answerLater(PrinterFirmwareUpdater::FW_NOT_ON_USB);
        return;
    }
    // Only one update runs at a time. The pointer doubles as the mark for it and is cleared when
    // the run ends.
    if (firmwareUpdater_ != nullptr) {
        qInfo() << "A firmware update is running already.";
        answerLater(PrinterFirmwareUpdater::FW_STATE_NOT_ALLOWED);
        return;
    }
    QString version;
    QString name;
    GetEngineVersionAndName(version, name);
    // The status polls would interleave with the transfer: pause them.
    const bool timerWasRunning = IsStatusTimerRunning();
    StopStatusTimer();
    auto* updater = new PrinterFirmwareUpdater(binding_, GetActionSync(), silent, this);
    // Each printer call of the update waits as long as any other.
    PrinterFirmwareUpdater::Limits limits;
    limits.command = callTimeoutMs_;
    updater->SetLimits(limits);
    // A printer that stops answering during the update is lost as anywhere
    // else; a silent update shows no message of its own, so the loss's is
    // said here.
    connect(updater, &PrinterFirmwareUpdater::signalPrinterLost, this, [this, silent] {
        // The loss may have been noticed elsewhere already, in which case it was handled there.
        if (!connected_) return;
        Disconnected("Firmware update: the printer does not answer:", kNoAnswer);
        if (silent) ReportError(kNoAnswer);
    });
    // The updater's signals are passed on unchanged, so views connect to this object once and need
    // not know the updater, which lives for a single run.
    connect(updater, &PrinterFirmwareUpdater::signalDownloadFileStarting, this,
            &PrinterControlRefactoring::signalDownloadFileStarting);
    connect(updater, &PrinterFirmwareUpdater::signalSendingFileStarting, this,
            &PrinterControlRefactoring::signalSendingFileStarting);
    connect(updater, &PrinterFirmwareUpdater::signalUpgradePrinterStarting, this,
            &PrinterControlRefactoring::signalUpgradePrinterStarting);
    connect(updater, &PrinterFirmwareUpdater::signalUpdateFinished, this,
            &PrinterControlRefactoring::signalUpdateFinished);
    connect(updater, &PrinterFirmwareUpdater::signalProgressChanged, this,
            &PrinterControlRefactoring::signalProgressChanged);
    connect(updater, &PrinterFirmwareUpdater::signalErrorOccurred, this,
            &PrinterControlRefactoring::signalErrorOccurred);
    connect(updater, &PrinterFirmwareUpdater::signalRunEnded, this,
            [this, updater, timerWasRunning, answer](int result) {
                // Cleared before answer, so that done may start another update at once. The
                // updater is the sender of this signal, hence deleteLater and not delete. Polling
                // resumes only if it ran before and the printer was not lost during the update.
                if (firmwareUpdater_ == updater) firmwareUpdater_ = nullptr;
                updater->deleteLater();
                if (timerWasRunning && connected_) StartStatusTimer();
                answer(result);
            });
    // Stored before Start, so that a run which ends inside Start is cleared by the handler above
    // and leaves no stale pointer behind.
    firmwareUpdater_ = updater;
    updater->Start(printer_, version, GetPrinterStatus());
}

void PrinterControlRefactoring::CancelFirmwareDownload() {
    // Without a running update this does nothing. The pointer is not cleared here; that stays with
    // the signalRunEnded handler.
    if (firmwareUpdater_ != nullptr) firmwareUpdater_->CancelDownload();
}
