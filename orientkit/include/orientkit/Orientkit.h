#pragma once
// orientkit: automatic orientation of one model for a resin printer's build
// volume, and positioning of several models on the build platform.
//
// Every export works on process-wide state (one orientation job, one
// positioning job) and must be called from one thread at a time. No export
// reports errors; bad calls (no job, an index out of range) do nothing and
// return the value documented below. The hull library libhullwrap.so is
// loaded from the host program's folder, else its "x64" subfolder; when it
// or its entry point is missing the model's hull is empty.
//
// Result matrices: 16 floats, rows 0..2 of the rotation each followed by 0,
// then the offset x, y, z and 1. They belong to the library.
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "platform/Export.h"

/// Progress in per cent; the flag is false when handed over, set it to stop.
typedef void (*OrientProgressCallback)(float percent, bool* cancel);

// ---- Orientation, step by step ------------------------------------------
// Auto_Orientation; ConvexForNet(t) for t < T; InitializeForNet; unless
// IsPCA: GAForNet GATimes() times and InitializeOfGAForNet;
// MakeOrientationForNet; OutSideTest(1, 2, ...) until true; Orientation(0);
// Free.

/// Starts a new job (releasing any previous one) for floatCount floats of
/// triangle corners and the build volume platform[3] (x, y, z). Returns T, the
/// number of hull triangles (0 for an empty soup or a missing hull library).
JOV_API int Auto_Orientation(const float* points, int floatCount, const double* platform);
/// Classifies hull triangle t. Returns the face count of its candidate plane,
/// owned by the job and valid until Free; null without a job or for a bad t.
JOV_API int* ConvexForNet(int t);
/// Finishes the hull stage and chooses the method. Once per job.
JOV_API void InitializeForNet(void);
/// True when the principal-axes method was chosen; false without a job.
JOV_API bool IsPCA(void);
/// Generations the caller runs: 1000 with a job, 0 without.
JOV_API int GATimes(void);
/// One generation of the genetic search; the argument is not used.
JOV_API void GAForNet(int generation);
/// Applies the genetic result to the base rotation.
JOV_API void InitializeOfGAForNet(void);
/// Sets the first rotation of the step search.
JOV_API void MakeOrientationForNet(void);
/// Runs search step `step` (from 1); true when the search is finished, for
/// step >= 5832, and always without a job.
JOV_API bool OutSideTest(int step);
/// Result matrix i (0..3; calls accumulate half turns, see the library's
/// design notes). Without a job: a constant identity matrix. Each index has
/// its own array, owned by the library: a later call with the same index
/// rewrites it, other indices leave it alone; it stays valid (also after Free)
/// until a new job starts.
JOV_API const float* Orientation(int index);
/// Releases the job. Arrays returned by Orientation stay readable.
JOV_API void Free(void);

// ---- Orientation in one call --------------------------------------------

/// The whole orientation with progress 0..100 (progress may be null). Returns
/// result matrix resultIndex, or a constant identity matrix when cancelled.
/// Leaves no job. The array belongs to the library and stays valid until the
/// next call of Auto_OrientationForQT.
JOV_API const float* Auto_OrientationForQT(const float* points, int floatCount,
                                           const double* platform, int resultIndex,
                                           OrientProgressCallback progress);

// ---- Positioning, step by step ------------------------------------------
// InputModel per model; Auto_PositionForNet; OccupyAreaInitialize(0..n-1);
// IsOccupyAreaOutside; while OccupyAreaIsContinue: OccupyAreaAdjustAngle(rank,
// 1) for each rank, then OccupyAreaResetTempTotalArea and again with 2;
// Position; Execution(0..n-1); MakeMatrix4s; Output(i); PositionFree.

/// Adds a model (9 floats a triangle); the mesh stays the caller's and must
/// live until PositionFree.
JOV_API void InputModel(const float* mesh, int floatCount);
/// Starts the positioning job for the models input so far on platform[3].
JOV_API void Auto_PositionForNet(const double* platform);
/// Orients model i and measures its footprint; call for 0..n-1 in order.
JOV_API void OccupyAreaInitialize(int modelIndex);
/// Sorts the footprints; true when together they exceed the platform area.
JOV_API bool IsOccupyAreaOutside(void);
/// Shrinks the footprint of the model of that rank: direction 1 turns about
/// the vertical axis, other values run the genetic turn.
JOV_API void OccupyAreaAdjustAngle(int rank, int direction);
/// True while the footprints still exceed the platform area.
JOV_API bool OccupyAreaIsContinue(void);
/// Restarts the running total from the first-measured areas.
JOV_API void OccupyAreaResetTempTotalArea(void);
/// Builds and sorts the rectangles of the models.
JOV_API void Position(void);
/// Places the rectangle of that rank; false when it fits nowhere.
JOV_API bool Execution(int rank);
/// Builds one matrix per model; once per job.
JOV_API void MakeMatrix4s(void);
/// Matrix of model i, owned by the library, valid until PositionFree; null
/// before MakeMatrix4s or for a bad index.
JOV_API const float* Output(int modelIndex);
/// Ends the positioning job and frees its matrices (never the meshes).
JOV_API void PositionFree(void);

// ---- Positioning in one call --------------------------------------------

/// Positions modelCount models (meshes[i] with floatCounts[i] floats) with
/// progress 0..100. Returns modelCount matrix pointers in model order (identity
/// matrices after a cancel), owned by the library and valid until the next
/// call of Auto_PositionForQT; null when modelCount <= 0 or an array is null.
JOV_API const float* const* Auto_PositionForQT(const float* const* meshes, const double* platform,
                                               const int* floatCounts, int modelCount,
                                               OrientProgressCallback progress);
