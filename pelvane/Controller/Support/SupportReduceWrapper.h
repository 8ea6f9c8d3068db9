#pragma once
// Binding of the mesh library's reduction: meshReduceFromData and
// freeVertexArray, each looked up on every call. The library is loaded once,
// by absolute path from the application folder; when it or an export is
// missing the call does nothing and leaves every out-argument as it was.
#include <QLibrary>
#include <QObject>
#include <QString>

class SupportReduceWrapper : public QObject {
    Q_OBJECT
  public:
    /// Made on first use (thread-safe) and never destroyed.
    static SupportReduceWrapper& Instance();
    /// A binding of the library at an absolute path (tests).
    explicit SupportReduceWrapper(const QString& absolutePath);

    bool IsLoaded() const { return loaded_; }

    /// Reduces *inCount triangles at *in to about ratio of them; *out names
    /// the library-owned result of *outCount triangles (nine floats each).
    void meshReduceFromData(float ratio, float** in, unsigned* inCount, float** out,
                            unsigned* outCount, int* progress);
    /// Frees the triangle array the library handed out last.
    void freeVertexArray();

  private:
    mutable QLibrary library_;
    bool loaded_ = false;
};
