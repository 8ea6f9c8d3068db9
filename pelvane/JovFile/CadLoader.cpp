/*
 * Reads a CAD file into a fresh float array and hands that array to the output list, reporting
 * progress at 10 and 100 percent. The unreadable code given at construction serves as the failure
 * result and also tells IGES from STEP when a cancel is signalled.
 */
#include "JovFile/CadLoader.h"

#include <QDebug>
#include <QFile>

#include <memory>

#include "Common/MeshLibraryFunctions.h"
#include "JovFile/ImportOutputData.h"
#include "JovFile/JovFile.h"
#include "JovFile/LoadResult.h"
#include "JovFile/MeshLibraryImport.h"

CadLoader::CadLoader(MeshLibraryFunctions* library, int unreadableCode)
    : library_(library ? library : &MeshLibraryFunctions::Shared()),
      unreadableCode_(unreadableCode) {}

int CadLoader::LoadFile(QString path, ImportOutputDataBase* output) {
    if (!QFile::exists(path)) return LoadResult::kSuccess;
    auto* list = qobject_cast<ImportOutputDataVertexList*>(output);
    if (!list) {
        qCritical() << "vertexListInst is null";
        return unreadableCode_;
    }
    auto array = std::make_unique<QVector<float>>();
    if (IsCancelled()) {
        // The list holds the raw pointer from here on; a cancelled load still adds one array, an
        // empty one.
        list->GetList()->append(array.release());
        // Said, so that the import ends as a cancelled one.
        emit signalImportCancel(unreadableCode_ == LoadResult::kIgesUnreadable ? FORMAT_IGES
                                                                               : FORMAT_STEP);
        return LoadResult::kSuccess;
    }
    emit signalLoadPercentage(10);
    const int result = ReadThroughMeshLibrary(path, array.get());
    // On failure nothing is appended and the unique_ptr frees the array.
    if (result == LoadResult::kSuccess) {
        list->GetList()->append(array.release());
        emit signalLoadPercentage(100);
    }
    return result;
}

int CadLoader::ReadThroughMeshLibrary(QString path, QVector<float>* out) {
    return ReadCadThroughMeshLibrary(*library_, path, out, unreadableCode_);
}
