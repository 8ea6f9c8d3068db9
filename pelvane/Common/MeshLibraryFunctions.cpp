/*
 * Loads the mesh library and fills a table with its exports. Both constructors go through Load,
 * which leaves the pointers null when the library cannot be loaded; Shared keeps one table for the
 * whole process.
 */
#include "Common/MeshLibraryFunctions.h"

#include <QDebug>

#include "Common/PathHelper.h"

MeshLibraryFunctions::MeshLibraryFunctions() {
    Load(PathCombine(GetApplicationDirPath(), QStringLiteral("libjovmesh.so")));
}

MeshLibraryFunctions::MeshLibraryFunctions(const QString& absolutePath) {
    Load(absolutePath);
}

MeshLibraryFunctions::~MeshLibraryFunctions() {
    delete library;
}

void MeshLibraryFunctions::Load(const QString& absolutePath) {
    library = new QLibrary(absolutePath);
    loaded = library->load();
    if (!loaded) {
        qWarning().noquote() << "jovmesh.dll: Failed to load library." << library->errorString();
        return;
    }
    // The cast takes its type from the member passed in; auto& makes that type a reference, which
    // must be stripped first. A missing export stores null.
    auto resolve = [this](auto& pointer, const char* name) {
        pointer =
            reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(library->resolve(name));
    };
    resolve(meshReduce, "meshReduceFromData");
    resolve(modelRepair, "modelRepairFromData");
    resolve(preprocessFromFile, "meshPreprocessorCtrlFromFile");
    resolve(separate, "separateFromData");
    resolve(importStep, "importFileStep");
    resolve(importIges, "importFileIges");
    resolve(saveObj, "saveasObjFromDataDoublePrecision");
    resolve(freeVertexArray, "freeVertexArray");
    resolve(freeAllArray, "freeAllArray");
}

MeshLibraryFunctions& MeshLibraryFunctions::Shared() {
    static std::mutex mutex;
    static MeshLibraryFunctions* table = nullptr;
    // Held during construction too, so a second thread waits until the pointers are resolved.
    std::lock_guard<std::mutex> lock(mutex);
    if (table == nullptr) {
        table = new MeshLibraryFunctions();
    }
    return *table;
}
