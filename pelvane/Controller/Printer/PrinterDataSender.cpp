#include "Controller/Printer/PrinterDataSender.h"

#include <QDebug>
#include <QFileInfo>

#include <chrono>

#include "Common/JovConnectWrapper.h"
#include "Common/WorkerQueue.h"
#include "Controller/Printer/ActionSync.h"

namespace {

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

PrinterDataSender::PrinterDataSender(JovConnectWrapper* binding) : binding_(binding) {}

PrinterDataSender::~PrinterDataSender() {
    if (queue_) {
        cancelled_ = true;
        if (binding_) binding_->API_RegisterSendDataCancelCallback();
        queue_.reset();  // joins the worker after the send has stopped or was skipped
    }
}

bool PrinterDataSender::SendFileAsync(const QString& path,
                                      std::function<void(float percent)> progress) {
    qInfo() << "Send print file:" << QFileInfo(path).fileName();
    if (!binding_) return false;
    cancelFrom_ = NOT_CANCELLED;
    cancelled_ = false;
    queue_ = std::make_unique<WorkerQueue>(1, QStringLiteral("PrinterDataSender"));
    queue_->Enqueue([this, path, progress = std::move(progress)] {
        const auto finish = [this](int error) {
            const CancelFrom origin = GetCancelFrom();
            qInfo() << QStringLiteral("Finished:err=%1, cancel:%2").arg(error).arg(int(origin));
            if (finished_) finished_(error, origin);
        };
        // The send registers "continue" as it starts, over a cancel that came
        // just before; the first progress report puts "stop" back.
        auto relay = [this, progress](float percent) {
            lastProgressMs_ = NowMs();
            StopIfCancelled();
            if (progress) progress(percent);
        };
        // A cancel recorded before the send began skips it.
        if (cancelled_) {
            finish(kResultCancelled + kErrorBase);
            return;
        }
        lastProgressMs_ = NowMs();
        std::atomic<bool> abandon{false};
        bool stalled = false;
        const auto watch = [this, &abandon, &stalled] {
            if (cancelled_) {
                abandon = true;
            } else if (NowMs() - lastProgressMs_ > stallMs_) {
                stalled = true;
                abandon = true;
            }
        };
        const int result = binding_->API_SendPrintFile(path, relay, &abandon, watch);
        if (result == JovConnectWrapper::kSendAbandoned) {
            if (stalled) qWarning() << "The printer took no data for" << stallMs_.load() << "ms.";
            // A printer that takes data lets the library stop at its next
            // block; one that does not keeps the send (and the executor).
            // The bound is the library's: the executor's pause after the
            // send is not counted.
            ActionSync* executor = binding_->GetExecutor();
            const bool userCancel = GetCancelFrom() != NOT_CANCELLED;
            if (!stalled && userCancel && executor && !executor->WaitForHeldAction(kCancelEndMs)) {
                qWarning() << "The cancelled send did not end within" << kCancelEndMs
                           << "ms: the printer takes no data.";
                stalled = true;
            }
            // A printer that takes no data would keep the library's call
            // (and with it the connection and the executor) for the
            // library's own time-outs: it is ended now, so that the first
            // connect after the printer answers again gets through.
            if (stalled && executor) {
                executor->EndHeldAction();
                if (!executor->WaitForHeldAction(kCancelEndMs))
                    qWarning() << "The stalled send did not end within" << kCancelEndMs << "ms.";
            }
            finish(stalled ? kErrorConnectionLost : kResultCancelled + kErrorBase);
            return;
        }
        finish(result != 0 ? result + kErrorBase : 0);
    });
    return true;
}

void PrinterDataSender::Cancel(CancelFrom origin) {
    qInfo() << "Cancel from:" << int(origin);
    cancelFrom_ = origin;
    cancelled_ = true;
    if (binding_) binding_->API_RegisterSendDataCancelCallback();
}

void PrinterDataSender::StopIfCancelled() {
    if (cancelled_ && binding_) binding_->API_RegisterSendDataCancelCallback();
}
