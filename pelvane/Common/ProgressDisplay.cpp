/*
 * Keeps one process-wide factory behind a mutex and makes progress windows with it.
 */
#include "Common/ProgressDisplay.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex mutex;
ProgressDisplay::Factory& InstalledFactory() {
    static ProgressDisplay::Factory factory;
    return factory;
}
}  // namespace

std::unique_ptr<ProgressDisplay> ProgressDisplay::Create() {
    ProgressDisplay::Factory factory;
    {
        QMutexLocker lock(&mutex);
        factory = InstalledFactory();
    }
    // Runs on a copy after unlocking, so a factory may itself call Create or Install.
    return factory ? factory() : nullptr;
}

void ProgressDisplay::Install(Factory factory) {
    QMutexLocker lock(&mutex);
    InstalledFactory() = std::move(factory);
}
