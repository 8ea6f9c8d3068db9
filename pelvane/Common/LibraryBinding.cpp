#include "Common/LibraryBinding.h"

#include "Common/PathHelper.h"

LibraryBinding::LibraryBinding(const char* baseName, const char* failureMessage)
    : baseName_(baseName), failureMessage_(failureMessage) {}

// The library stays mapped until the process ends: callers may still hold
// addresses of its functions or data, so the object is deleted unloaded.
LibraryBinding::~LibraryBinding() {
    delete library_.exchange(nullptr);
}

QString LibraryBinding::DefaultPath() const {
    return PathCombine(GetApplicationDirPath(),
                       QStringLiteral("lib%1.so").arg(QString::fromLatin1(baseName_)));
}

void LibraryBinding::EnsureLoaded() {
    if (IsLoaded()) {
        return;
    }
    EnsureLoaded(DefaultPath());
}

void LibraryBinding::EnsureLoaded(const QString& absolutePath) {
    std::lock_guard<std::mutex> lock(loadMutex_);
    if (library_.load(std::memory_order_relaxed) != nullptr) {
        return;
    }
    auto* library = new QLibrary(absolutePath);
    if (!library->load()) {
        delete library;
        throw failureMessage_;
    }
    library_.store(library, std::memory_order_release);
}

QFunctionPointer LibraryBinding::ResolveAddress(const char* name) const {
    QLibrary* library = library_.load(std::memory_order_acquire);
    return library != nullptr ? library->resolve(name) : nullptr;
}
