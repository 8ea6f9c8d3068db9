#pragma once
// IGES reading through the mesh library's converter (FileFormat 4);
// 3 when the file gives no triangles.
#include "JovFile/CadLoader.h"

class IgsLoader : public CadLoader {
    Q_OBJECT

  public:
    /// Uses the given mesh table (tests; not owned), or the process-wide one.
    explicit IgsLoader(MeshLibraryFunctions* library = nullptr);
};
