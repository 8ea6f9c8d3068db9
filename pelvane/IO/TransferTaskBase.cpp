#include "IO/TransferTaskBase.h"

#include <QDebug>

namespace {
constexpr unsigned long kWaitWarningMs = 5000;
}

TransferTaskBase::~TransferTaskBase() {
    CancelAndWait();
}

void TransferTaskBase::CancelAndWait() {
    if (!isRunning()) {
        wait();
        return;
    }
    Cancel();
    if (!wait(kWaitWarningMs)) {
        qWarning() << "Wait thread stop timeout";
        wait();
    }
}
