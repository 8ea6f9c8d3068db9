/*
 * Counts the remaining time of a print job down on a thread of its own. After each pause the loop
 * subtracts the time of the layers done from the job's total and signals the result when it is not
 * negative and lower than the last estimate. The setters hand their values to the loop through
 * atomics, so neither side holds a lock.
 */
#include "Controller/Printer/PrinterJobEstimationTimeLeft.h"

#include <algorithm>
#include <limits>

bool SleepUnlessInterrupted(QThread* thread, int ms) {
    constexpr int kStepMs = 20;
    for (int slept = 0; slept < ms; slept += kStepMs) {
        if (thread->isInterruptionRequested()) return false;
        QThread::msleep(unsigned(std::min(kStepMs, ms - slept)));
    }
    // Catches a request made during the last step.
    return !thread->isInterruptionRequested();
}

PrinterJobEstimationTimeLeft::PrinterJobEstimationTimeLeft(QObject* parent) : QThread(parent) {}

PrinterJobEstimationTimeLeft::~PrinterJobEstimationTimeLeft() {
    // The loop reads the members, so it must have ended before they are destroyed.
    Stop(this);
}

void PrinterJobEstimationTimeLeft::SetTotalLayerAndTime(int layers, int seconds) {
    layers_ = layers;
    // Whole seconds: 100 s over 30 layers gives 3 s each, so 10 s are left at layer 30.
    secondsPerLayer_ = layers > 0 ? seconds / layers : 0;
    currentLayer_ = 0;
    total_ = seconds;
    estimate_ = seconds;
}

void PrinterJobEstimationTimeLeft::SetCurrentLayer(int layer) {
    currentLayer_ = layer;
}

void PrinterJobEstimationTimeLeft::Start(QThread* thread) {
    if (!thread->isRunning()) thread->start(QThread::InheritPriority);
}

void PrinterJobEstimationTimeLeft::Stop(QThread* thread) {
    if (!thread->isRunning()) return;
    thread->requestInterruption();
    thread->quit();
    thread->wait();
}

int PrinterJobEstimationTimeLeft::LeftSeconds(int totalSeconds, int secondsPerLayer,
                                              int currentLayer) {
    // In 64 bits, as the product can exceed an int.
    const long long left = static_cast<long long>(totalSeconds) -
                           static_cast<long long>(secondsPerLayer) * currentLayer;
    if (left < 0) return -1;
    return int(std::min<long long>(left, std::numeric_limits<int>::max()));
}

bool PrinterJobEstimationTimeLeft::Recompute() {
    const int left = LeftSeconds(total_, secondsPerLayer_, currentLayer_);
    int last = estimate_;
    if (left < 0 || left >= last) return false;
    // A new job's total set meanwhile wins over this value.
    if (!estimate_.compare_exchange_strong(last, left)) return false;
    emit signalEstimationTimeLeftChanged(left);
    return true;
}

void PrinterJobEstimationTimeLeft::run() {
    while (SleepUnlessInterrupted(this, intervalMs_)) Recompute();
}
