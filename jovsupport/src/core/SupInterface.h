#pragma once
// The library's one process-wide generator and the operations on it that the
// exported interface forwards to. Callers serialise their calls.
#include <cstdint>

#include "core/SupportMeshsBase.h"
#include "jovsupport/JovSupport.h"

namespace JovSupport {

/// Results of the interface: the public header's codes.
enum SupportResult : int {
    kSupportOk = JOVSUPPORT_OK,
    kSupportNoGenerator = JOVSUPPORT_NO_GENERATOR,
    kSupportInvalidArgument = JOVSUPPORT_INVALID_ARGUMENT,
    kSupportNoGeneratorAfterCreate = JOVSUPPORT_NO_GENERATOR_AFTER_CREATE,
    kSupportNotApplicable = JOVSUPPORT_NOT_APPLICABLE,
    kSupportNothingStored = JOVSUPPORT_NOTHING_STORED,
};

/// The current generator, or null; finishes the model SUP_SetModelAndTrans
/// left pending and throws the error its welding ended with, once.
SupportMeshsBase* CurrentGenerator();
/// The current generator, or null, without waiting for its model: for
/// progress reports only.
SupportMeshsBase* ReportingGenerator();
/// Drops the pending model, deletes the current generator (logging the
/// release) and clears it. Never throws.
void ReleaseGenerator();

int SUP_Create(int editMode, int typeCode, std::uint8_t innerSupport, float newBaseZScale,
               std::uint8_t enableEasyReleaseTab, int baseType, int haveBrim, float plateWidth,
               float plateDepth);
int SUP_SetModelAndTrans(const std::uint8_t* model, const float* transform);
int SUP_AddSupportPointAuto(const char16_t* density, double radius, const int* thresholds,
                            const char16_t* workDirectory, const char16_t* slicerLibraryPath,
                            const char16_t* thirdPath, SupportProgressCallback progress);
int SUP_AddSupportPointManual(const double* position, const double* direction, double radius);
int SUP_AddSupportSymbolCone(double a, std::uint8_t flag, const double* position,
                             const double* direction, double b, double c);
int SUP_AddSupportPointTree(const double* position, const double* direction, double radius);
int SUP_AddSupportSymbolTree(double a, const double* first, std::uint8_t flag, const double* second,
                             const double* third, const double* fourth, const double* fifth,
                             double b, double c, double length, int type);
int SUP_GenSupportDataWOMesh(unsigned* count);
/// The record's image, owned by the generator; null without records or for a
/// bad index.
const std::uint8_t* SUP_GenSupportDataMesh(int index, int* size, float* transform);
/// Makes the images of records first to first + count - 1 (those that exist
/// and have none) on the machine's threads; SUP_GenSupportDataMesh then hands
/// them out as made. The images are those it would make one at a time.
int SUP_GenSupportDataMeshes(int first, int count);
int SUP_GetSupportDataWOMesh(int index, float* position, float* scale, float* rotation, int* type,
                             double* direction, float* orientation, float* baseMatrix,
                             float* workMatrix, double* box, double* value1, double* value2,
                             double* value3, double* value4, float* finalTransform);
int SUP_GetSupportPoint(int index, double* position, double* direction, double* radius);
/// The three property bytes of record index's mesh.
int SUP_GetTopoModelProperties(int index, std::uint8_t* first, std::uint8_t* second,
                               std::uint8_t* third);
/// The generator's adjusting run. Cones and trees: -9 without symbols, -6
/// when the first symbol is no cone (no tree symbol); nothing is made then.
int SUP_OnAdjustGenerate();
/// Deletes the generator, if any. 0.
int SUP_Release();
int SUP_GetSupportPointsCount();

}  // namespace JovSupport
