/*
 * Binds the exports of the orientation library at run time, so that the program can start without
 * it. LoadLibrary hands out the one shared object and loads on first need; HasOrientationExports
 * is then asked before a run, because the single calls stay quiet about a missing symbol. Each
 * call gives Resolve's untyped pointer its signature through As, then calls it or answers with its
 * fallback.
 */
#include "JovFile/AutoRotateWrapper.h"

#include "Common/PathHelper.h"

AutoRotateWrapper& AutoRotateWrapper::Instance() {
    static AutoRotateWrapper instance;
    return instance;
}

AutoRotateWrapper& AutoRotateWrapper::LoadLibrary() {
    AutoRotateWrapper& wrapper = Instance();
    if (!wrapper.Load()) throw "orientkit: Failed to load library.";
    return wrapper;
}

bool AutoRotateWrapper::Load() {
    // Tests whether the library object exists, not whether it loaded, which is why
    // HasOrientationExports must be asked even after LoadLibrary has returned.
    if (library_) return true;
    const QString path =
        path_.isEmpty() ? PathCombine(GetApplicationDirPath(), QStringLiteral("liborientkit.so"))
                        : path_;
    library_ = std::make_unique<QLibrary>(path);
    return library_->load();
}

void AutoRotateWrapper::SetLibraryPath(const QString& absolutePath) {
    path_ = absolutePath;
    library_.reset();  // QLibrary's destructor leaves the library mapped
}

QFunctionPointer AutoRotateWrapper::Resolve(const char* name) {
    return library_ ? library_->resolve(name) : nullptr;
}

bool AutoRotateWrapper::HasOrientationExports() {
    for (const char* name :
         {"Auto_Orientation", "ConvexForNet", "InitializeForNet", "IsPCA", "GATimes", "GAForNet",
          "InitializeOfGAForNet", "MakeOrientationForNet", "OutSideTest", "Orientation", "Free"})
        if (!Resolve(name)) return false;
    return true;
}

namespace {
// Nothing checks this cast: the signature written at each call must match the export's, or the
// call is undefined behaviour.
template <typename F>
F As(QFunctionPointer pointer) {
    return reinterpret_cast<F>(pointer);
}
}  // namespace

int AutoRotateWrapper::Auto_Orientation(const float* points, int floatCount,
                                        const double* platform) {
    auto f = As<int (*)(const float*, int, const double*)>(Resolve("Auto_Orientation"));
    return f ? f(points, floatCount, platform) : -1;
}

void AutoRotateWrapper::ConvexForNet(int index) {
    if (auto f = As<int* (*)(int)>(Resolve("ConvexForNet"))) f(index);
}

void AutoRotateWrapper::InitializeForNet() {
    if (auto f = As<void (*)()>(Resolve("InitializeForNet"))) f();
}

bool AutoRotateWrapper::IsPCA() {
    auto f = As<bool (*)()>(Resolve("IsPCA"));
    return f ? f() : false;
}

int AutoRotateWrapper::GATimes() {
    auto f = As<int (*)()>(Resolve("GATimes"));
    // With -1 a loop counting up from 0, as in RunLibrary, does not run at all.
    return f ? f() : -1;
}

void AutoRotateWrapper::GAForNet(int generation) {
    if (auto f = As<void (*)(int)>(Resolve("GAForNet"))) f(generation);
}

void AutoRotateWrapper::InitializeOfGAForNet() {
    if (auto f = As<void (*)()>(Resolve("InitializeOfGAForNet"))) f();
}

void AutoRotateWrapper::MakeOrientationForNet() {
    if (auto f = As<void (*)()>(Resolve("MakeOrientationForNet"))) f();
}

bool AutoRotateWrapper::OutSideTest(int step) {
    auto f = As<bool (*)(int)>(Resolve("OutSideTest"));
    // A missing export reads as "not found yet", so a caller searching step by step needs its own
    // upper bound.
    return f ? f(step) : false;
}

const float* AutoRotateWrapper::Orientation(int index) {
    auto f = As<const float* (*)(int)>(Resolve("Orientation"));
    return f ? f(index) : nullptr;
}

void AutoRotateWrapper::Free() {
    if (auto f = As<void (*)()>(Resolve("Free"))) f();
}
