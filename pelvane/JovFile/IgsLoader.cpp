/*
 * Hands CadLoader the mesh table and the IGES failure code.
 */
#include "JovFile/IgsLoader.h"

#include "JovFile/LoadResult.h"

IgsLoader::IgsLoader(MeshLibraryFunctions* library)
    : CadLoader(library, LoadResult::kIgesUnreadable) {}
