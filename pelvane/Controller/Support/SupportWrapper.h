#pragma once
// Binding of the support generation library. The library is loaded once, by
// absolute path from the application folder; when it cannot be loaded the
// failure is logged and every call does nothing. Each SP3_ method looks its
// export up on every call; a missing export leaves the out-arguments as they
// were and answers 0 (null for the mesh images). Otherwise the export's
// result is passed back unchanged. The library keeps one generator for the
// whole process and is not thread-safe: callers never call from two threads
// at once.
#include <QLibrary>
#include <QObject>
#include <QString>

#include <utility>

#include "jovsupport/JovSupport.h"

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

    /// The density word of the automatic search: 1 "MED", 2 "HIGH", any
    /// other level "LOW".
    static QString DensityName(int density);

    int SP3_Create(int editMode, int typeCode, unsigned char innerSupport, float baseZScale,
                   unsigned char easyReleaseTab, int baseType, int brim, float plateWidth,
                   float plateDepth, SupportProgressCallback progress);
    /// image: a binary STL image; transform: 16 floats, row-major.
    int SP3_SetModelAndTrans(const char* image, const float* transform);
    /// The level goes as its density word and the paths as UTF-16 texts
    /// that live until the call returns.
    int SP3_AddSupportPointAuto(int density, double radius, const int* thresholds,
                                const QString& workFolder, const QString& slicerLibraryPath,
                                const QString& thirdPath, SupportProgressCallback progress);
    int SP3_AddSupportPointManual(const double* position, const double* direction, double radius);
    int SP3_AddSupportSymbolCone(double sinkRatio, const double* position, double headRadius,
                                 double footRadius);
    int SP3_AddSupportSymbolTree(double sinkRatio, const double* first, const double* second,
                                 double headRadius, double footRadius, int type);
    int SP3_AddSupportDataWOMesh(int unused, int type, double value1, double value2, double value3,
                                 double value4, const float* matrix);
    int SP3_GenSupportDataWOMesh(unsigned* count);
    int SP3_GetSupportDataWOMesh(int index, int* type, double* value1, double* value2,
                                 double* value3, double* value4, float* matrix);
    /// The record's mesh as a binary STL image of size bytes, owned by the
    /// library until the generator is released or replaced.
    const unsigned char* SP3_GenSupportDataMesh(int index, int* size, float* matrix);
    /// A built-in base-part mesh (types 15, 16, 18), owned by the library.
    const unsigned char* SP3_GenBasicMesh(int type, int* size);
    int SP3_GetSupportPointsCount();
    int SP3_GetSupportPoint(int index, double* position, double* direction, double* radius);
    int SP3_Release();

  private:
    // Calls the export name of type F, or answers F's zero result.
    template <typename F, typename... Args>
    auto Call(const char* name, Args&&... args) const {
        using Result = decltype(std::declval<F>()(std::forward<Args>(args)...));
        const F function = Resolve<F>(name);
        if (function == nullptr) return Result{};
        return function(std::forward<Args>(args)...);
    }

    mutable QLibrary library_;
    bool loaded_ = false;
};
