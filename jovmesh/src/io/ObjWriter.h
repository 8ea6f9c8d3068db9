#pragma once
// The OBJ text of a built mesh: coloured and textured vertex lines, numbered
// material groups.
#include <string>

#include "MeshImport.h"

namespace jovmesh::io {

class ObjWriter {
  public:
    /// The whole file text, or false when a live facet names a vertex or
    /// texture coordinate that the mesh does not hold.
    static bool Format(const ObjMesh& mesh, std::string* text);
    /// Format, then write the text beside path and rename it over path.
    static bool Write(const std::string& path, const ObjMesh& mesh);
};

/// Writes text to a new file beside path and renames it over path once it is
/// complete; false (and path untouched) on any failure.
bool ReplaceFileAtomically(const std::string& path, const std::string& text);

}  // namespace jovmesh::io
