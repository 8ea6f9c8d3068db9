#pragma once
// Binding of the support generation library. The library is loaded once, by
// absolute path from the application folder; when it cannot be loaded the
// failure is logged and every call does nothing. The SP3_ methods are added
// by the support editing code on top of Resolve.
#include <QLibrary>
#include <QObject>

class SupportWrapper : public QObject {
    Q_OBJECT

  public:
    /// Made on first use (thread-safe) and never destroyed.
    static SupportWrapper& Instance();
    /// A binding of the library at an absolute path (tests).
    explicit SupportWrapper(const QString& absolutePath);

    bool IsLoaded() const { return loaded_; }
    /// The export's address; null when it or the library is missing.
    template <typename F>
    F Resolve(const char* name) const {
        return loaded_ ? reinterpret_cast<F>(library_.resolve(name)) : nullptr;
    }

  private:
    mutable QLibrary library_;
    bool loaded_ = false;
};
