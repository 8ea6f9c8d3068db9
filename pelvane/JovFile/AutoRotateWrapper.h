#pragma once
// The program's binding of the orientation library: one process-wide
// object, built before main. Building it loads nothing; the library is
// loaded when a model is first oriented, and each export is looked up by
// name on every call, yielding a fixed value when it is missing.
#include <QLibrary>
#include <QObject>
#include <QString>

#include <memory>

class AutoRotateWrapper : public QObject {
    Q_OBJECT

  public:
    AutoRotateWrapper() = default;

    /// The process-wide object.
    static AutoRotateWrapper& Instance();

    /// On the first call makes the library object for
    /// "<application folder>/liborientkit.so" and loads it; when that fails
    /// it throws the C string "orientkit: Failed to load library." The
    /// object is kept either way, so later calls do not throw again.
    static AutoRotateWrapper& LoadLibrary();
    /// Uses the library at absolutePath from the next LoadLibrary on (tests
    /// bring their own builds); forgets the library object made before.
    void SetLibraryPath(const QString& absolutePath);

    /// Whether every export of the step-by-step orientation resolves.
    bool HasOrientationExports();

    // The exports; fallbacks when missing in brackets.
    int Auto_Orientation(const float* points, int floatCount, const double* platform);  // [-1]
    void ConvexForNet(int index);
    void InitializeForNet();
    bool IsPCA();   // [false]
    int GATimes();  // [-1]
    void GAForNet(int generation);
    void InitializeOfGAForNet();
    void MakeOrientationForNet();
    bool OutSideTest(int step);           // [false]
    const float* Orientation(int index);  // [null]; owned by the library
    void Free();

  private:
    QFunctionPointer Resolve(const char* name);
    bool Load();

    std::unique_ptr<QLibrary> library_;
    QString path_;
};
