#pragma once
// The STEP and IGES import through the mesh library, shared by IgsLoader and
// StpLoader. The library keeps its results in process-wide state and is not
// re-entrant: every call sequence into it holds MeshLibraryCallMutex().
#include <QString>
#include <QVector>

#include <mutex>

struct MeshLibraryFunctions;

/// Held around each sequence of mesh-library calls that produces and frees
/// results; other users of the library take it too.
std::mutex& MeshLibraryCallMutex();

/// Converts path (UTF-8) with importFileStep and appends the soup's floats
/// to out. Gives noTrianglesResult when the file gives no triangles or the
/// library or its export is missing, 8196 when memory is short, else 0.
int ReadCadThroughMeshLibrary(MeshLibraryFunctions& library, const QString& path,
                              QVector<float>* out, int noTrianglesResult);
