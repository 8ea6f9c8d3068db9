#pragma once
// The common part of every library binding: the library file is loaded by
// absolute path on first use and each export is looked up by name on every
// call, so a library without an export simply yields the caller's default.
#include <QLibrary>
#include <QString>

#include <atomic>
#include <mutex>

class LibraryBinding {
  public:
    /// fileName is the base name ("jovconfig"); failureMessage is thrown as a
    /// plain C string when the library cannot be loaded. It must be a string
    /// literal (it outlives every catch).
    LibraryBinding(const char* baseName, const char* failureMessage);
    virtual ~LibraryBinding();
    LibraryBinding(const LibraryBinding&) = delete;
    LibraryBinding& operator=(const LibraryBinding&) = delete;

    /// Loads the library once; later calls return at once. Safe to call from
    /// several threads. Throws the failure message (const char*) when the
    /// load fails; the next call tries again.
    void EnsureLoaded();
    /// Loads the library at this absolute path in place of the one in the
    /// application folder (tests bring their own builds).
    void EnsureLoaded(const QString& absolutePath);
    bool IsLoaded() const { return library_.load(std::memory_order_acquire) != nullptr; }

    /// The export's address, or null when it is missing or nothing is loaded.
    template <typename F>
    F Resolve(const char* name) const {
        return reinterpret_cast<F>(ResolveAddress(name));
    }
    QFunctionPointer ResolveAddress(const char* name) const;

    /// "<application folder>/lib<base>.so".
    QString DefaultPath() const;
    const char* FailureMessage() const { return failureMessage_; }

  private:
    const char* baseName_;
    const char* failureMessage_;
    std::mutex loadMutex_;
    std::atomic<QLibrary*> library_{nullptr};
};
