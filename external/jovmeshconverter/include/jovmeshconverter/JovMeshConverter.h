#pragma once
// jovmeshconverter: STEP and IGES files to triangle soups.
//
// A regular file (never a FIFO or device) is read, its shapes transferred in
// millimetres, faces that stand in no shell sewn together, then meshed with a chord
// deflection of 0.1 % of the diagonal of the shape's bounding box (angle
// deflection 0.2 rad), and written as 9 floats per triangle: x, y, z of
// corners 0, 1, 2, each triangle wound counter-clockwise seen from outside
// (the face orientation of the model is respected).
//
// Each conversion runs in a child process of the caller, so that a damaged
// file that crashes the toolkit gives 0 triangles instead of ending the
// program. A conversion still running after the time-out (the setting
// JOV_MESHCONVERTER_TIMEOUT in seconds, default 120) is stopped and gives 0
// triangles and a "[QMT]" debug line. Buffered standard output is flushed
// before the child starts. Not re-entrant with itself: calls are serialised
// inside the library.
#include "platform/Export.h"

// ---- Conversion ----

/// Converts the IGES file at path (UTF-8). On return *soup names 9 * *triCount
/// floats owned by the library, valid until jovmeshcvtFreeAllArray. A file
/// that cannot be read or holds no surface gives *triCount = 0 and a null
/// *soup. Null soup or triCount: nothing is done.
JOV_API void jovmeshcvtImportIgesFile(const char* path, float** soup, unsigned* triCount);

/// The same for a STEP file (AP203/AP214/AP242 shapes).
JOV_API void jovmeshcvtImportStepFile(const char* path, float** soup, unsigned* triCount);

// ---- Ownership ----

/// Releases every array that the two conversion functions handed out. Safe to
/// call at any time, also twice.
JOV_API void jovmeshcvtFreeAllArray();
