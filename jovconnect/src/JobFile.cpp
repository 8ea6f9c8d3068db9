/*
 * Keeps the process-wide reader factory behind a mutex, so setting and using it exclude each
 * other; the function-local statics are built on first call, whatever the initialisation order
 * elsewhere.
 */
#include "JobFile.h"

namespace Jov::Connect {
namespace {

std::mutex& FactoryMutex() {
    static std::mutex mutex;
    return mutex;
}

JobFileFactory& Factory() {
    static JobFileFactory factory;
    return factory;
}

}  // namespace

void SetJobFileFactory(JobFileFactory factory) {
    std::lock_guard lock(FactoryMutex());
    Factory() = std::move(factory);
}

std::unique_ptr<IJobFile> MakeJobFile() {
    std::lock_guard lock(FactoryMutex());
    return Factory() ? Factory()() : MakeContainerJobFile();
}

std::mutex& JobFileLock() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace Jov::Connect
