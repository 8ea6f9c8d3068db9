#include "Controller/Printer/PrinterJobMonitor.h"

#include <QDebug>
#include <QElapsedTimer>

#include "Common/JovConnectWrapper.h"
#include "Controller/Printer/PrinterJobEstimationTimeLeft.h"

PrinterJobMonitor::PrinterJobMonitor(JovConnectWrapper* binding, QObject* parent)
    : QThread(parent), binding_(binding) {}

PrinterJobMonitor::~PrinterJobMonitor() {
    requestInterruption();
    quit();
    wait();
}

void PrinterJobMonitor::SetIntervals(int pollMs, int resinPeriodMs) {
    pollMs_ = pollMs;
    resinPeriodMs_ = resinPeriodMs;
}

void PrinterJobMonitor::ReportError(int code) {
    qWarning() << "OnErrorOccurred:" << code;
    emit SignalErrorOccurred(code);
}

bool PrinterJobMonitor::GetTotalLayerAndTime(int& layers, int& seconds) {
    layers = 0;
    seconds = 0;
    if (!binding_) return false;
    const int result = binding_->API_GetTotalLayerAndTime(&layers, &seconds);
    if (result == 0) return true;
    ReportError(result);
    return false;
}

void PrinterJobMonitor::ReadCartridge() {
    int status = 0, totalGram = 0, remainPercent = 0;
    QString name, expiry, lot, last;
    const int result =
        binding_->API_GetResinInfo(&status, &totalGram, name, &remainPercent, expiry, lot, last);
    if (result != 0) {
        ReportError(result);
        return;
    }
    emit signalResinConsumpationUpdated(totalGram, remainPercent);
}

void PrinterJobMonitor::run() {
    if (!binding_) return;
    QElapsedTimer sinceCartridge;
    bool first = true;
    while (!isInterruptionRequested()) {
        int layer = 0, percent = 0, spent = 0;
        const int result = binding_->API_GetPrintingStatus(&layer, &percent, &spent);
        if (result != 0) {
            ReportError(result);
            SleepUnlessInterrupted(this, pollMs_);
            continue;
        }
        emit signalPrintingProgressUpdated(layer, percent, spent);
        if (first || sinceCartridge.elapsed() >= resinPeriodMs_) {
            first = false;
            sinceCartridge.start();
            if (!SleepUnlessInterrupted(this, 100)) break;
            ReadCartridge();
        }
        SleepUnlessInterrupted(this, pollMs_);
    }
}
