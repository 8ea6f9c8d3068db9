#include "Jovvxn/VexanFileWrapper.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDebug>
#include <QFileInfo>
#include <QThread>

#include "Common/WorkerQueue.h"

namespace {
// Longest wait of a cancel for the running phase to stop.
constexpr int kCancelWaitMs = 30000;
}  // namespace

VexanFileWrapper::VexanFileWrapper(QObject* parent, int printerType, double layerHeightMm)
    : QObject(parent),
      printerType_(printerType),
      layerHeightMm_(layerHeightMm),
      queue_(std::make_unique<WorkerQueue>(1, QStringLiteral("VexanFileWrapper"))) {}

VexanFileWrapper::~VexanFileWrapper() {
    cancelled_ = true;
    queue_.reset();
}

bool VexanFileWrapper::SaveVxnAsync(const QString& path) {
    qInfo() << "file name: " << QFileInfo(path).fileName();
    cancelled_ = false;
    path_ = path;
    idle_ = false;
    queue_->Enqueue([this, path] {
        phase_ = int(VexanFilePhase::EXPORT);
        int error = kErrorUnknownSlice;
        if (builder_) {
            const ProgressCallback progress = [this](VexanFilePhase phase, int percent) {
                phase_ = int(phase);
                return progress_ ? progress_(phase, percent) : true;
            };
            error = builder_(path, cancelled_, progress);
        }
        if (error != 0 && !cancelled_) emit signalErrorOccurred(error);
        const bool failed = error != 0 || cancelled_;
        if (failed) cancelled_ = true;
        qInfo() << (failed ? "Cancelled." : "Completed.");
        phase_ = int(VexanFilePhase::IDLE);
        if (finished_) finished_(failed);
        idle_ = true;
    });
    return true;
}

void VexanFileWrapper::Cancel() {
    qInfo() << "Cancel in State:" << phase_.load();
    cancelled_ = true;
    const QDeadlineTimer deadline(kCancelWaitMs);
    while (!idle_ && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}
