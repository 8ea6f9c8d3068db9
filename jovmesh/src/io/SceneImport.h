#pragma once
// VRML 2.0 and X3D scenes into a triangle soup: shapes, primitives, indexed
// sets and transforms.
#include <string>
#include <vector>

#include "MeshImport.h"
#include "VrmlNode.h"

namespace jovmesh::io {

enum SceneFormat : int { kSceneVrml = 2, kSceneX3d = 3 };

/// The geometry, material and texture nodes of one Shape (each may be null).
struct VrmlShapeEntry {
    VrmlNode* geometry = nullptr;
    VrmlNode* material = nullptr;
    VrmlNode* texture = nullptr;
};

/// The triangles of one scene import: corners, colours, texture coordinates
/// and materials, 9, 9, 6 and 1 per triangle.
using SceneImportResult = ImportedSoup;

/// Reads a VRML (format 2) or X3D (format 3) file into out: corners, colours,
/// texture coordinates and materials (the textured-shape ordinal or -1).
/// Returns true when at least one triangle was made. A coordIndex entry that
/// names no point, or a file beyond the limits on nodes, copies, nesting or
/// triangles, gives an empty result.
bool ImportSceneFile(const std::string& path, int format, SceneImportResult* out);

/// Limits of one scene import.
struct SceneLimits {
    static constexpr std::size_t kMaxDepth = 1000;
    static constexpr std::size_t kMaxTriangles = 10000000;
};

/// Appends the Shape nodes under root (not searching inside a Shape).
std::size_t CollectShapes(VrmlNode* root, std::vector<VrmlNode*>* list);

/// Tessellates a geometry node by its type name; false when an index names no
/// point.
bool BuildGeometry(VrmlNode* node);
void BuildBox(VrmlNode* node);
void BuildCone(VrmlNode* node);
void BuildCylinder(VrmlNode* node);
bool BuildSphere(VrmlNode* node);
/// Fills triangles, cornerTexCoords and color of an indexed set; false when a
/// coordIndex entry names no point.
bool ExpandIndexedSet(VrmlNode* node);
/// Moves the triangle corners of every node below transform.
void ApplyTransform(VrmlNode* transform);

}  // namespace jovmesh::io
