#pragma once
// jovsupport: support generation for resin printing. One process-wide
// generator does the work; every export below acts on it, and the caller
// serialises its calls (nothing is locked). SP3_SetModelAndTrans leaves the
// model's welding pending; SP3_AddSupportPointAuto runs it on a thread of the
// library during its search, and the next call that needs the model finishes
// it and reports its failure.
//
// Use: SP3_Create; SP3_SetModelAndTrans; any number of the SP3_Add...
// calls; SP3_GenSupportDataWOMesh; SP3_GetSupportDataWOMesh for every
// record; SP3_GetSupportPointsCount with SP3_GetSupportPoint; SP3_Release.
// A stored element is its kind, its four values and its final transform:
// restore it into a fresh generator with SP3_AddSupportDataWOMesh and take
// its mesh from SP3_GenSupportDataMesh(0) (or SP3_GenBasicMesh for kinds
// 15, 16 and 18).
//
// Geometry: millimetres, z up, the build plate at z = 0. A matrix is sixteen
// floats in row order, applied to column vectors, translation in elements 3,
// 7 and 11. Positions and directions are three doubles. Mesh images are
// binary STL held in memory: 80-byte header, facet count (uint32, little
// endian), 50 bytes per facet; meshes are in the element's own frame and the
// caller applies the transform. Texts are UTF-16 (jov_wchar).
//
// Results are SupportResult values; record kinds are SupportRecordKind
// values.
//
// Progress: the callback gets the percent and a byte that starts at 0;
// setting it to 1 asks the work that reported to stop. The interface
// reports 0 (create), 5 (model set), 95 to 100 (meshing) and 100 (release);
// the construction reports 50 to 90 and the base 90 and more.
#include "platform/Export.h"
#include "platform/WideChar.h"

// ---- Codes -------------------------------------------------------------

/// The int result of every export that returns one.
typedef enum SupportResult {
    JOVSUPPORT_OK = 0,
    /// No generator exists.
    JOVSUPPORT_NO_GENERATOR = -1,
    /// Unknown kind or mode, a null input, no transformed model for the
    /// automatic run.
    JOVSUPPORT_INVALID_ARGUMENT = -2,
    /// No generator after SP3_Create or at SP3_SetModelAndTrans.
    JOVSUPPORT_NO_GENERATOR_AFTER_CREATE = -4,
    /// The operation does not apply to this generator.
    JOVSUPPORT_NOT_APPLICABLE = -6,
    /// No record or symbol at that index (also for an index outside the
    /// list).
    JOVSUPPORT_NOTHING_STORED = -9
} SupportResult;

/// The kind (type) of a support record; its mesh is chosen by it.
typedef enum SupportRecordKind {
    /// A sphere: a joint of the body top, or a support point's mark.
    JOVSUPPORT_KIND_SPHERE = 2,
    /// The joint sphere of a bent sub-body.
    JOVSUPPORT_KIND_JOINT_SPHERE = 3,
    /// A post with a round top and a flat foot.
    JOVSUPPORT_KIND_POST = 4,
    /// A post with two round ends.
    JOVSUPPORT_KIND_ROUND_POST = 5,
    JOVSUPPORT_KIND_CYLINDER = 6,
    JOVSUPPORT_KIND_CONE_MARK = 8,
    JOVSUPPORT_KIND_CONE = 9,
    JOVSUPPORT_KIND_TREE_POINT_MARK = 10,
    JOVSUPPORT_KIND_TRUNK_MARK = 11,
    JOVSUPPORT_KIND_TRUNK = 12,
    JOVSUPPORT_KIND_BRANCH_MARK = 13,
    JOVSUPPORT_KIND_BRANCH = 14,
    /// The base's pieces, meshed from SP3_GenBasicMesh.
    JOVSUPPORT_KIND_BASE_CELL = 15,
    JOVSUPPORT_KIND_CUBOID_CELL = 16,
    /// Where the base must carry a support foot; no mesh.
    JOVSUPPORT_KIND_BASE_ANCHOR = 17,
    JOVSUPPORT_KIND_TAB_CELL = 18,
    JOVSUPPORT_KIND_BRIM = 19
} SupportRecordKind;

/// The kind of a tree symbol (SP3_AddSupportSymbolTree's type).
typedef enum SupportTreeSymbolKind {
    /// Stands under its top.
    JOVSUPPORT_TREE_TRUNK = 3,
    /// From its head down to its foot.
    JOVSUPPORT_TREE_BRANCH = 4
} SupportTreeSymbolKind;

typedef void (*SupportProgressCallback)(float percent, char* cancel);

// ==== SP3_ family: the interface the program calls, with progress reports

// ---- Generator

/// Replaces the generator. editMode 1, 2, 7, 8 with typeCode 0: cylinder
/// supports (newBaseZScale > 0 adds a base); 3 cones, 4 trees; typeCode 1:
/// marks. progress may be null. 0, or JOVSUPPORT_NO_GENERATOR_AFTER_CREATE
/// when no generator was made.
JOV_API int SP3_Create(int editMode, int typeCode, unsigned char innerSupport, float newBaseZScale,
                       unsigned char enableEasyReleaseTab, int baseType, int haveBrim,
                       float plateWidth, float plateDepth, SupportProgressCallback progress);
/// Deletes the generator, if any. 0.
JOV_API int SP3_Release(void);

// ---- Model and support points

/// The model as an STL image (read as 84 + 50 n bytes, n its facet count)
/// and its transform. 0, JOVSUPPORT_NO_GENERATOR_AFTER_CREATE without a
/// generator, JOVSUPPORT_INVALID_ARGUMENT for a null image or transform (the
/// model stays as it was).
JOV_API int SP3_SetModelAndTrans(const unsigned char* model, const float* transform);
/// Finds support points on the transformed model with layerslicer, loaded
/// from slicerLibraryPath (absolute, in the application folder). Temporary
/// files go to a private folder in workFolder and are always removed. density
/// and thirdPath are not used. 0 also when nothing was found;
/// JOVSUPPORT_NO_GENERATOR, JOVSUPPORT_INVALID_ARGUMENT.
JOV_API int SP3_AddSupportPointAuto(const jov_wchar* density, double radius, const int* thresholds,
                                    const jov_wchar* workFolder, const jov_wchar* slicerLibraryPath,
                                    const jov_wchar* thirdPath, SupportProgressCallback progress);
JOV_API int SP3_AddSupportPointManual(const double* position, const double* direction,
                                      double radius);
/// SUP_AddSupportSymbolCone with sinkRatio a, head radius b, foot radius c,
/// no adjusted mark and a zero direction.
JOV_API int SP3_AddSupportSymbolCone(double a, const double* position, double b, double c);
JOV_API int SP3_AddSupportPointTree(const double* position);
/// type JOVSUPPORT_TREE_TRUNK or JOVSUPPORT_TREE_BRANCH; any other type gives
/// JOVSUPPORT_INVALID_ARGUMENT and adds nothing.
JOV_API int SP3_AddSupportSymbolTree(double a, const double* p1, const double* p2, double b,
                                     double c, int type);

// ---- Records

/// Builds the records (without meshes); count receives their number.
JOV_API int SP3_GenSupportDataWOMesh(unsigned* count);
/// Restores one record from its kind, four values and final transform. The
/// first argument is ignored.
JOV_API int SP3_AddSupportDataWOMesh(int unused, int type, double value1, double value2,
                                     double value3, double value4, const float* finalTransform);
JOV_API int SP3_GetSupportDataWOMesh(int index, int* type, double* value1, double* value2,
                                     double* value3, double* value4, float* finalTransform);
/// Entries of the symbol list, or JOVSUPPORT_NO_GENERATOR without a
/// generator. The same function as SUP_GetSupportPointsCount.
JOV_API int SP3_GetSupportPointsCount(void);
/// As SUP_GetSupportPoint.
JOV_API int SP3_GetSupportPoint(int index, double* position, double* direction, double* radius);

// ---- Meshes

/// The mesh image of record index and its final transform. Owned by the
/// generator: valid until SP3_Release or the next SP3_Create. Null without a
/// generator, without records or for a bad index.
JOV_API const unsigned char* SP3_GenSupportDataMesh(int index, int* size, float* finalTransform);
/// Makes the mesh images of records first to first + count - 1 (those that
/// exist and have none yet) on the machine's threads; SP3_GenSupportDataMesh
/// then hands each out without making it again. The images are those that
/// SP3_GenSupportDataMesh makes one at a time. No progress is reported. 0, or
/// JOVSUPPORT_NO_GENERATOR.
JOV_API int SP3_GenSupportDataMeshes(int first, int count);
/// Built-in meshes of the base kinds (15, 16 and 18); constant data of the library.
/// Other kinds: null and size 0. Needs no generator.
JOV_API const unsigned char* SP3_GenBasicMesh(int kind, int* size);

// ==== SUP_ family: the same generator operations without progress reports,
// with every argument of the generator in the caller's hands;
// JOVSUPPORT_NO_GENERATOR_AFTER_CREATE does not occur

// ---- Generator

/// Replaces the generator: typeCode 0 with editMode 1, 2, 7, 8 (cylinder
/// supports), 3 (cones) or 4 (trees); typeCode 1 with any editMode (marks).
/// Only the low byte of enableEasyReleaseTab is kept.
/// JOVSUPPORT_INVALID_ARGUMENT for any other combination, which leaves no
/// generator.
JOV_API int SUP_Create(int editMode, int typeCode, unsigned char innerSupport, float newBaseZScale,
                       int enableEasyReleaseTab, int baseType, int haveBrim, float plateWidth,
                       float plateDepth);
/// Deletes the generator, if any. 0.
JOV_API int SUP_Release(void);

// ---- Model and support points

JOV_API int SUP_SetModelAndTrans(const unsigned char* model, const float* transform);
JOV_API int SUP_AddSupportPointAuto(const jov_wchar* density, double radius, const int* thresholds,
                                    const jov_wchar* workFolder, const jov_wchar* slicerLibraryPath,
                                    const jov_wchar* thirdPath, SupportProgressCallback progress);
JOV_API int SUP_AddSupportPointManual(const double* position, const double* direction,
                                      double radius);
/// A cone under the contact point position: its head centre lies sinkRatio
/// head radii below it. Edit modes 1, 2 and 7 (cylinder or mark generator)
/// and 3 (cone or mark generator) take it; any other gives
/// JOVSUPPORT_NOT_APPLICABLE and keeps nothing.
JOV_API int SUP_AddSupportSymbolCone(double sinkRatio, int adjusted, const double* position,
                                     const double* direction, double headRadius, double footRadius);
JOV_API int SUP_AddSupportPointTree(const double* position, const double* direction, double radius);
/// A trunk (JOVSUPPORT_TREE_TRUNK, standing under top) or a branch
/// (JOVSUPPORT_TREE_BRANCH, from head sunk along axis down to foot); any
/// other kind gives JOVSUPPORT_INVALID_ARGUMENT and adds nothing.
JOV_API int SUP_AddSupportSymbolTree(double sinkRatio, const double* axis, int adjusted,
                                     const double* foot, const double* direction,
                                     const double* head, const double* top, double headRadius,
                                     double footRadius, double length, int kind);

// ---- Records

/// Runs the generator; records accumulate over runs. count receives their
/// number.
JOV_API int SUP_GenSupportDataWOMesh(unsigned* count);
/// Cones and trees: appends one record, with its mesh, for the first symbol;
/// JOVSUPPORT_NOTHING_STORED without symbols and JOVSUPPORT_NOT_APPLICABLE
/// when the first is of another class (nothing made). Other generators:
/// nothing, 0.
JOV_API int SUP_OnAdjustGenerate(void);
/// Copies record index: position, scale, rotation (3 floats each), kind,
/// direction (3 doubles), the two orientation matrices and the world matrix
/// (16 floats each), the world box (6 doubles), the four values and the
/// final transform. Null pointers are skipped. JOVSUPPORT_NOTHING_STORED for
/// a bad index.
JOV_API int SUP_GetSupportDataWOMesh(int index, float* position, float* scale, float* rotation,
                                     int* type, double* direction, float* orientation,
                                     float* secondOrientation, float* worldMatrix, double* worldBox,
                                     double* value1, double* value2, double* value3, double* value4,
                                     float* finalTransform);
JOV_API int SUP_GetSupportPointsCount(void);
/// Position, direction and radius of contact point index, in edit modes 1, 2
/// and 7; JOVSUPPORT_NOTHING_STORED with no entries or a bad index,
/// JOVSUPPORT_NOT_APPLICABLE in another mode or for an entry that is no
/// contact point (nothing written).
JOV_API int SUP_GetSupportPoint(int index, double* position, double* direction, double* radius);

// ---- Meshes

/// As SP3_GenSupportDataMesh: built once per record and kept; a record
/// without triangles gives the 84-byte image with count 0.
JOV_API const unsigned char* SUP_GenSupportDataMesh(int index, int* size, float* finalTransform);
/// The three property bytes of record index's mesh: unused (0), the tilt
/// flag and the adjusted flag.
JOV_API int SUP_GetTopoModelProperties(int index, unsigned char* first, unsigned char* second,
                                       unsigned char* third);
