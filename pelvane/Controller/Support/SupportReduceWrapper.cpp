/*
 * Forwards two calls to a mesh library that is loaded at run time, so the program also runs
 * without it. The constructor tries the load once and keeps the outcome in loaded_, which both
 * calls test first. Each export is found by name and cast to a function type declared here; that
 * type must match the library's signature, as nothing checks it.
 */
#include "Controller/Support/SupportReduceWrapper.h"

#include <QDebug>

#include "Common/PathHelper.h"

namespace {
using ReduceFunction = void (*)(float, float**, unsigned*, float**, unsigned*, int*);
using FreeFunction = void (*)();
}  // namespace

SupportReduceWrapper::SupportReduceWrapper(const QString& absolutePath) : library_(absolutePath) {
    loaded_ = library_.load();
    if (!loaded_) {
        qWarning().noquote() << "jovmesh.dll: Failed to load library." << library_.errorString();
    }
}

SupportReduceWrapper& SupportReduceWrapper::Instance() {
    static SupportReduceWrapper* const binding = new SupportReduceWrapper(
        PathCombine(GetApplicationDirPath(), QStringLiteral("libjovmesh.so")));
    return *binding;
}

void SupportReduceWrapper::meshReduceFromData(float ratio, float** in, unsigned* inCount,
                                              float** out, unsigned* outCount, int* progress) {
    if (!loaded_) return;
    const auto reduce = reinterpret_cast<ReduceFunction>(library_.resolve("meshReduceFromData"));
    if (reduce) reduce(ratio, in, inCount, out, outCount, progress);
}

// Pointers into the last result dangle afterwards, so its triangles must be copied out first.
void SupportReduceWrapper::freeVertexArray() {
    if (!loaded_) return;
    const auto release = reinterpret_cast<FreeFunction>(library_.resolve("freeVertexArray"));
    if (release) release();
}
