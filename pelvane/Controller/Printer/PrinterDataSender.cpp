#include "Controller/Printer/PrinterDataSender.h"

#include <QDebug>
#include <QFileInfo>

#include "Common/JovConnectWrapper.h"
#include "Common/WorkerQueue.h"

PrinterDataSender::PrinterDataSender(JovConnectWrapper* binding) : binding_(binding) {}

PrinterDataSender::~PrinterDataSender() {
    if (queue_) {
        if (binding_) binding_->API_RegisterSendDataCancelCallback();
        queue_.reset();  // joins the worker after the send has stopped
    }
}

bool PrinterDataSender::SendFileAsync(const QString& path,
                                      std::function<void(float percent)> progress) {
    qInfo() << "Send print file:" << QFileInfo(path).fileName();
    if (!binding_) return false;
    cancelFrom_ = NOT_CANCELLED;
    queue_ = std::make_unique<WorkerQueue>(1, QStringLiteral("PrinterDataSender"));
    queue_->Enqueue([this, path, progress = std::move(progress)] {
        const int result = binding_->API_SendPrintFile(path, progress);
        const int error = result != 0 ? result + kErrorBase : 0;
        const CancelFrom origin = GetCancelFrom();
        qInfo() << QStringLiteral("Finished:err=%1, cancel:%2").arg(error).arg(int(origin));
        if (finished_) finished_(error, origin);
    });
    return true;
}

void PrinterDataSender::Cancel(CancelFrom origin) {
    qInfo() << "Cancel from:" << int(origin);
    cancelFrom_ = origin;
    if (binding_) binding_->API_RegisterSendDataCancelCallback();
}
