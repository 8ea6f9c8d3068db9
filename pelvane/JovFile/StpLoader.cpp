/*
 * Passes CadLoader the mesh table and the unreadable-STEP result code.
 */
#include "JovFile/StpLoader.h"

#include "JovFile/LoadResult.h"

StpLoader::StpLoader(MeshLibraryFunctions* library)
    : CadLoader(library, LoadResult::kStepUnreadable) {}
