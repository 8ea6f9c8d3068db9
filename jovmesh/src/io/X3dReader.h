#pragma once
// X3D files in their XML encoding, into the scene graph of the VRML reader.
#include <string>

#include "VrmlNode.h"

namespace jovmesh::io {

/// The root node (kind X3D) of the scene in the file, its nodes made in pool;
/// null when the file cannot be loaded as XML, has no top-level "X3D"
/// element, nests known elements deeper than the scene limit or exhausts
/// the pool.
VrmlNode* ReadX3dScene(VrmlNodePool& pool, const std::string& path);

}  // namespace jovmesh::io
