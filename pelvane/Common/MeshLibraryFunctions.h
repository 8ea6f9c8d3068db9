#pragma once
// The mesh library's functions as a table of pointers, resolved once. It
// never raises: when the library or an export is missing the pointer stays
// null, and users test a pointer before calling it.
#include <QLibrary>

#include <mutex>

#include "jovmesh/JovMesh.h"

struct MeshLibraryFunctions {
    /// Loads "libjovmesh.so" from the application folder.
    MeshLibraryFunctions();
    /// The same for a library at an absolute path (tests).
    explicit MeshLibraryFunctions(const QString& absolutePath);
    /// The library object goes, the library stays mapped.
    ~MeshLibraryFunctions();
    MeshLibraryFunctions(const MeshLibraryFunctions&) = delete;
    MeshLibraryFunctions& operator=(const MeshLibraryFunctions&) = delete;

    /// The one table of the IGES loaders, made by the first of them.
    static MeshLibraryFunctions& Shared();

    bool IsLoaded() const { return loaded; }

    decltype(&::meshReduceFromData) meshReduce = nullptr;
    decltype(&::modelRepairFromData) modelRepair = nullptr;
    decltype(&::meshPreprocessorCtrlFromFile) preprocessFromFile = nullptr;
    decltype(&::separateFromData) separate = nullptr;
    decltype(&::importFileStep) importStep = nullptr;
    decltype(&::importFileIges) importIges = nullptr;
    decltype(&::saveasObjFromDataDoublePrecision) saveObj = nullptr;
    decltype(&::freeVertexArray) freeVertexArray = nullptr;
    void (*freeColorArray)() = nullptr;  // not exported by the library: stays null
    decltype(&::freeAllArray) freeAllArray = nullptr;
    QLibrary* library = nullptr;
    bool loaded = false;

  private:
    void Load(const QString& absolutePath);
};
