/*
 * Forwards each SP3_ method to the library export of the same name through Call, which looks up
 * the address and answers a zero result when there is none. The methods convert only what the C
 * interface needs, such as strings and image bytes, and pass all else through unchecked. A result
 * of 0 can therefore come from the library or from a missing export; IsLoaded tells only whether
 * the library itself was loaded.
 */
#include "Controller/Support/SupportWrapper.h"

#include <QDebug>

#include "Common/PathHelper.h"

namespace {

// A QString's UTF-16 units as the library's wide text; valid while the
// string lives.
const jov_wchar* Wide(const QString& text) {
    // utf16() gives a zero-terminated array of 16-bit units, so the cast holds only while
    // jov_wchar is 16 bits wide.
    return reinterpret_cast<const jov_wchar*>(text.utf16());
}

}  // namespace

SupportWrapper::SupportWrapper(const QString& absolutePath) : library_(absolutePath) {
    // A failed load does not throw. loaded_ stays false, Resolve then answers null, and each later
    // call ends in its zero result.
    loaded_ = library_.load();
    if (!loaded_) {
        qWarning().noquote() << "jovsupport.dll: Failed to load library." << library_.errorString();
    }
}

SupportWrapper& SupportWrapper::Instance() {
    // The path is worked out once, on the first call. Holding the object by pointer means no
    // destructor runs at exit, so code that runs late in shutdown can still use the binding.
    static SupportWrapper* const binding = new SupportWrapper(
        PathCombine(GetApplicationDirPath(), QStringLiteral("libjovsupport.so")));
    return *binding;
}

QString SupportWrapper::DensityName(int density) {
    switch (density) {
        case 1:
            return QStringLiteral("MED");
        case 2:
            return QStringLiteral("HIGH");
        // An unknown level is not an error: 0, 3 and -1 all end here.
        default:
            return QStringLiteral("LOW");
    }
}

int SupportWrapper::SP3_Create(int editMode, int typeCode, unsigned char innerSupport,
                               float baseZScale, unsigned char easyReleaseTab, int baseType,
                               int brim, float plateWidth, float plateDepth,
                               SupportProgressCallback progress) {
    // The leading :: names the library's own declaration rather than this method of the same name.
    // decltype does not evaluate it, so the signature is checked by the compiler while the address
    // is still looked up at run time.
    return Call<decltype(&::SP3_Create)>("SP3_Create", editMode, typeCode, innerSupport, baseZScale,
                                         easyReleaseTab, baseType, brim, plateWidth, plateDepth,
                                         progress);
}

int SupportWrapper::SP3_SetModelAndTrans(const char* image, const float* transform) {
    // No length goes with the image, so it must be complete: a binary STL of 12 triangles takes 80
    // + 4 + 12 * 50 = 684 bytes.
    return Call<decltype(&::SP3_SetModelAndTrans)>(
        "SP3_SetModelAndTrans", reinterpret_cast<const unsigned char*>(image), transform);
}

int SupportWrapper::SP3_AddSupportPointAuto(int density, double radius, const int* thresholds,
                                            const QString& workFolder,
                                            const QString& slicerLibraryPath,
                                            const QString& thirdPath,
                                            SupportProgressCallback progress) {
    // This local owns the text that Wide points into and lives until the call has returned. The
    // three paths are owned by the caller's strings.
    const QString densityName = DensityName(density);
    return Call<decltype(&::SP3_AddSupportPointAuto)>(
        "SP3_AddSupportPointAuto", Wide(densityName), radius, thresholds, Wide(workFolder),
        Wide(slicerLibraryPath), Wide(thirdPath), progress);
}

int SupportWrapper::SP3_AddSupportPointManual(const double* position, const double* direction,
                                              double radius) {
    // Both arrays are passed as bare pointers, so they must stay valid for the length of the call.
    return Call<decltype(&::SP3_AddSupportPointManual)>("SP3_AddSupportPointManual", position,
                                                        direction, radius);
}

int SupportWrapper::SP3_AddSupportSymbolCone(double sinkRatio, const double* position,
                                             double headRadius, double footRadius) {
    return Call<decltype(&::SP3_AddSupportSymbolCone)>("SP3_AddSupportSymbolCone", sinkRatio,
                                                       position, headRadius, footRadius);
}

int SupportWrapper::SP3_AddSupportSymbolTree(double sinkRatio, const double* first,
                                             const double* second, double headRadius,
                                             double footRadius, int type) {
    // first and second have the same type, and so do the two radii, so a swapped pair still
    // compiles; keep the order of the declaration.
    return Call<decltype(&::SP3_AddSupportSymbolTree)>("SP3_AddSupportSymbolTree", sinkRatio, first,
                                                       second, headRadius, footRadius, type);
}

int SupportWrapper::SP3_AddSupportDataWOMesh(int unused, int type, double value1, double value2,
                                             double value3, double value4, const float* matrix) {
    // The first argument is passed on like the others, despite its name, because the export's
    // signature has a place for it.
    return Call<decltype(&::SP3_AddSupportDataWOMesh)>("SP3_AddSupportDataWOMesh", unused, type,
                                                       value1, value2, value3, value4, matrix);
}

int SupportWrapper::SP3_GenSupportDataWOMesh(unsigned* count) {
    // Set the count to 0 before calling: with the export missing it is not written, and the 0
    // returned does not show that.
    return Call<decltype(&::SP3_GenSupportDataWOMesh)>("SP3_GenSupportDataWOMesh", count);
}

int SupportWrapper::SP3_GetSupportDataWOMesh(int index, int* type, double* value1, double* value2,
                                             double* value3, double* value4, float* matrix) {
    // The index is passed on as it is, so keeping it in range is up to the caller. The five
    // out-values and the matrix are written by the library alone.
    return Call<decltype(&::SP3_GetSupportDataWOMesh)>("SP3_GetSupportDataWOMesh", index, type,
                                                       value1, value2, value3, value4, matrix);
}

const unsigned char* SupportWrapper::SP3_GenSupportDataMesh(int index, int* size, float* matrix) {
    // Test the pointer before using size or matrix, since both keep their old contents when null
    // comes from a missing export.
    return Call<decltype(&::SP3_GenSupportDataMesh)>("SP3_GenSupportDataMesh", index, size, matrix);
}

const unsigned char* SupportWrapper::SP3_GenBasicMesh(int type, int* size) {
    // As with the record meshes, a null result may leave size unwritten, so the pointer is the one
    // to test.
    return Call<decltype(&::SP3_GenBasicMesh)>("SP3_GenBasicMesh", type, size);
}

int SupportWrapper::SP3_GetSupportPointsCount() {
    // Without the library this is 0, so a loop over the points simply does not run.
    return Call<decltype(&::SP3_GetSupportPointsCount)>("SP3_GetSupportPointsCount");
}

int SupportWrapper::SP3_GetSupportPoint(int index, double* position, double* direction,
                                        double* radius) {
    return Call<decltype(&::SP3_GetSupportPoint)>("SP3_GetSupportPoint", index, position, direction,
                                                  radius);
}

int SupportWrapper::SP3_Release() {
    // Copy any mesh image still needed before this call, since the pointers handed out earlier
    // belong to the generator being released.
    return Call<decltype(&::SP3_Release)>("SP3_Release");
}
