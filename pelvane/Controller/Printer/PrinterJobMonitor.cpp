/*
 * Each pass of the monitor's loop asks for the printing status and, once that succeeds, sends the
 * progress, answers a pending request for totals and reads the cartridge when its period is over.
 * The printer queries go through Call, which hands them to the binding's executor and waits for a
 * bounded time. A query writes into shared memory it co-owns, so it may finish after its caller
 * has given up. Settings and requests reach the loop through atomics.
 */
#include "Controller/Printer/PrinterJobMonitor.h"

#include <QDebug>
#include <QElapsedTimer>

#include <memory>

#include "Common/JovConnectWrapper.h"
#include "Controller/Printer/ActionSync.h"
#include "Controller/Printer/PrinterJobEstimationTimeLeft.h"

namespace {

/// The library's "no usable reply".
constexpr int kNoAnswer = 1;
/// The library's "the printer is not printing": the job has ended (or is
/// paused), which the status timer reports; no fault.
constexpr int kNotPrinting = 22;

}  // namespace

PrinterJobMonitor::PrinterJobMonitor(JovConnectWrapper* binding, QObject* parent)
    : QThread(parent), binding_(binding) {}

// run has no event loop, so it is the interruption that ends it, not quit. The wait must come
// last: until the thread has ended, it still uses this object's members.
PrinterJobMonitor::~PrinterJobMonitor() {
    requestInterruption();
    quit();
    wait();
}

void PrinterJobMonitor::SetIntervals(int pollMs, int resinPeriodMs) {
    pollMs_ = pollMs;
    resinPeriodMs_ = resinPeriodMs;
}

void PrinterJobMonitor::RequestTotals(int waitMs) {
    // A negative wait becomes 0, because -1 in totalsWaitMs_ means that nothing is requested.
    totalsWaitMs_ = waitMs < 0 ? 0 : waitMs;
}

int PrinterJobMonitor::Call(std::function<int(JovConnectWrapper&)> call) {
    ActionSync* executor = binding_ ? binding_->GetExecutor() : nullptr;
    if (executor == nullptr) return kNoAnswer;
    auto result = std::make_shared<int>(kNoAnswer);
    JovConnectWrapper* binding = binding_;
    // Only a call from the monitor's own thread gives up on a stop request; GetTotalLayerAndTime
    // called from another thread ends by answer or time-out.
    const bool own = QThread::currentThread() == this;
    abandon_ = false;
    std::function<void()> pump;
    if (own) {
        pump = [this] {
            if (isInterruptionRequested()) abandon_ = true;
        };
    }
    const bool done =
        executor->Run([result, binding, call = std::move(call)] { *result = call(*binding); },
                      callTimeoutMs_, own ? &abandon_ : nullptr, pump);
    // Without an answer *result must not be read, since the closure may still be writing it.
    return done ? *result : kNoAnswer;
}

void PrinterJobMonitor::ReportError(int code) {
    qWarning() << "OnErrorOccurred:" << code;
    emit SignalErrorOccurred(code);
}

bool PrinterJobMonitor::GetTotalLayerAndTime(int& layers, int& seconds) {
    layers = 0;
    seconds = 0;
    if (!binding_) return false;
    struct Totals {
        int layers = 0, seconds = 0;
    };
    auto totals = std::make_shared<Totals>();
    const int result = Call([totals](JovConnectWrapper& binding) {
        return binding.API_GetTotalLayerAndTime(&totals->layers, &totals->seconds);
    });
    if (result == 0) {
        layers = totals->layers;
        seconds = totals->seconds;
        return true;
    }
    ReportError(result);
    return false;
}

void PrinterJobMonitor::ReadCartridge() {
    struct Cartridge {
        int status = 0, totalGram = 0, remainPercent = 0;
        QString name, expiry, lot, last;
    };
    auto c = std::make_shared<Cartridge>();
    const int result = Call([c](JovConnectWrapper& binding) {
        return binding.API_GetResinInfo(&c->status, &c->totalGram, c->name, &c->remainPercent,
                                        c->expiry, c->lot, c->last);
    });
    if (result != 0) {
        ReportError(result);
        return;
    }
    emit signalResinConsumpationUpdated(c->totalGram, c->remainPercent);
}

void PrinterJobMonitor::run() {
    if (!binding_) return;
    totalsWaitMs_ = -1;
    QElapsedTimer sinceCartridge;
    bool first = true;
    bool printing = true;
    while (!isInterruptionRequested()) {
        struct Progress {
            int layer = 0, percent = 0, spent = 0;
        };
        auto p = std::make_shared<Progress>();
        const int result = Call([p](JovConnectWrapper& binding) {
            return binding.API_GetPrintingStatus(&p->layer, &p->percent, &p->spent);
        });
        // An interrupted Call returns kNoAnswer, so this check comes first, or a plain stop would
        // be reported as a printer error.
        if (isInterruptionRequested()) break;
        if (result == kNotPrinting) {
            if (printing) qInfo() << "The printer is not printing.";
            printing = false;
            SleepUnlessInterrupted(this, pollMs_);
            continue;
        }
        if (result != 0) {
            ReportError(result);
            SleepUnlessInterrupted(this, pollMs_);
            continue;
        }
        printing = true;
        emit signalPrintingProgressUpdated(p->layer, p->percent, p->spent);
        // Taking and clearing the request in one step keeps a RequestTotals that arrives during
        // the wait below for the next pass.
        const int totalsWait = totalsWaitMs_.exchange(-1);
        if (totalsWait >= 0) {
            if (!SleepUnlessInterrupted(this, totalsWait)) break;
            int layers = 0, seconds = 0;
            const bool ok = GetTotalLayerAndTime(layers, seconds);
            if (isInterruptionRequested()) break;
            emit signalTotalsRead(ok, layers, seconds);
        }
        // first is tested before sinceCartridge, which has not been started until then. Restarting
        // the timer before the read makes a failed read wait a full period too.
        if (first || sinceCartridge.elapsed() >= resinPeriodMs_) {
            first = false;
            sinceCartridge.start();
            if (!SleepUnlessInterrupted(this, 100)) break;
            ReadCartridge();
        }
        SleepUnlessInterrupted(this, pollMs_);
    }
}
