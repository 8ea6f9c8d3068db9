#pragma once
// STEP reading through the mesh library's converter (FileFormat 5);
// 2 when the file gives no triangles.
#include "JovFile/CadLoader.h"

class StpLoader : public CadLoader {
    Q_OBJECT

  public:
    /// Uses the given mesh table (tests; not owned), or the process-wide one.
    explicit StpLoader(MeshLibraryFunctions* library = nullptr);
};
