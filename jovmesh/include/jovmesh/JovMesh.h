/* jovmesh: mesh repair, reduction, separation into parts, mesh file import
 * and OBJ export, as a flat C interface.
 *
 * Triangle soups are 9 floats per triangle (x, y, z of corners 0, 1, 2) with a
 * separate triangle count. Results are handed out as pointers into arrays that
 * the library owns: they stay valid until freeVertexArray / freeAllArray, and
 * a later result call does not release them (release one result before asking
 * for the next). No call reports an error code: a call that cannot produce
 * geometry (unreadable file, unknown extension, empty input, out of memory)
 * hands out 0 triangles with valid empty arrays. Progress, where a call takes
 * it, is written as whole percentages; a null pointer is allowed.
 *
 * Not re-entrant: the result arrays and the progress pointer are process-wide,
 * so only one call may run at a time. The reductions use OpenMP internally;
 * their result does not depend on the number of threads.
 */
#ifndef JOVMESH_JOVMESH_H
#define JOVMESH_JOVMESH_H

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

#if defined(__GNUC__)
#define JOVMESH_API __attribute__((visibility("default")))
#else
#define JOVMESH_API
#endif

/* ---- Reduction and repair (progress 0, 30, 70, 100) ---- */

/* Reduces the soup of *inTriCount triangles at *inSoup to about ratio of its
 * triangles (ratio >= 1 keeps all; below 0.05 counts as 0.05). *outSoup names
 * the library-owned result of *outTriCount triangles. */
JOVMESH_API void meshReduceFromData(float ratio, float** inSoup, unsigned* inTriCount,
                                    float** outSoup, unsigned* outTriCount, int* progress);

/* Welds the soup, removes duplicate facets, orients every shell consistently
 * and outward, fills small holes. Result as for meshReduceFromData. */
JOVMESH_API void modelRepairFromData(float** inSoup, unsigned* inTriCount, float** outSoup,
                                     unsigned* outTriCount, int* progress);

/* Reads an STL file (binary or ASCII), reduces it when ratio >= 0 and hands it
 * out, then checks it: checkMode -1 or 0 strict (closed, consistent, outward),
 * 1 closed, 2 no open edge; below -1 no check. Returns true when the check
 * found a defect. Progress 0, 5, 48, 50, 80, 85, 100. */
JOVMESH_API bool meshPreprocessorCtrlFromFile(const char* stlPath, int checkMode, float ratio,
                                              float** outSoup, unsigned* outTriCount,
                                              int* progress);

/* ---- Separation into parts ---- */

/* Splits a soup (rgb: 9 floats per triangle 0..1, uv: 6 per triangle,
 * material: 1 per triangle; each may be null) into parts: groups of shells
 * that touch or cross; parts enclosing a volume below 1 are dropped. Hands out
 * *outPartCount parts of (*outPartTriCounts)[p] triangles each, in order, in
 * four library-owned arrays; all five stay held until freeAllArray. A material
 * of 0 or more needs uv. */
JOVMESH_API void separateFromData(float* soup, float* rgb, float* uv, int* material,
                                  unsigned triCount, float** outSoup, float** outRgb, float** outUv,
                                  int** outMaterial, int** outPartTriCounts,
                                  unsigned* outPartCount);

/* ---- Files ---- */

/* Imports a mesh file chosen by its extension (stl, obj, wrl, x3d, igs, iges,
 * stp, step; case-insensitive). Positions only. Both names are one function. */
JOVMESH_API void importFileStep(const char* path, float** outSoup, unsigned* outTriCount);
JOVMESH_API void importFileIges(const char* path, float** outSoup, unsigned* outTriCount);

/* Writes an OBJ file (material library "output.mtl", not created) from a
 * double soup with optional rgb (9 per triangle, 0..1), uv (6 per triangle)
 * and material (1 per triangle). Touches no result array; a file that cannot
 * be written is left as it was. */
JOVMESH_API void saveasObjFromDataDoublePrecision(const char* path, double* soup, double* rgb,
                                                  double* uv, int* material, int triCount);

/* ---- Releasing results ---- */

/* Releases the positions of the last result. */
JOVMESH_API void freeVertexArray(void);
/* Releases every array still held (positions, colours, texture coordinates,
 * materials, part sizes). Calling either release twice is harmless. */
JOVMESH_API void freeAllArray(void);

#ifdef __cplusplus
}
#endif

#endif /* JOVMESH_JOVMESH_H */
