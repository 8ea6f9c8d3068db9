#pragma once
// Entry points of the mesh file readers and the OBJ writer. The exported C
// functions of jovmesh call these; nothing here throws.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace jovmesh::io {

/// The triangles of one mesh file, laid out as the mesh builders take them.
///
/// How to build the working mesh from it:
/// - colorBytes not empty (only the OBJ reader): BuildFromColorBytes with
///   corners, colorBytes, texcoords and materials (all four filled, count >= 1);
/// - otherwise: BuildFromSoup with corners and, each only when not empty,
///   colors, texcoords and materials (a null pointer for an empty one).
/// STL, STEP and IGES give corners only; VRML and X3D give all four float arrays.
struct ImportedSoup {
    std::vector<float> corners;  ///< 9 per triangle: x, y, z of corners 0, 1, 2
    std::vector<float> colors;   ///< 9 per triangle, red, green, blue per corner, 0 to 1; or empty
    std::vector<float> texcoords;          ///< 6 per triangle, u, v per corner; or empty
    std::vector<int> materials;            ///< 1 per triangle, -1 for none; or empty
    std::vector<std::uint8_t> colorBytes;  ///< 9 per triangle (OBJ only); or empty

    std::size_t TriangleCount() const { return corners.size() / 9; }
    void Clear();
};

/// Reads a mesh file chosen by the lower-cased text after the last "." of the
/// path: stl, obj, wrl, x3d, igs/iges, stp/step (the last two through the
/// converter library loaded from this library's folder).
/// Writes 5 and 48 through progress (when not null) while an STL file is read.
/// Returns true when at least one triangle was read; false leaves *out empty
/// (unreadable or malformed file, unknown extension, missing converter).
bool ImportMeshFile(const std::string& utf8Path, ImportedSoup* out, int* progress);

/// Reads a binary or ASCII STL file whatever its extension (corners only).
/// Progress as for ImportMeshFile. Same result convention.
bool ReadStlFile(const std::string& utf8Path, ImportedSoup* out, int* progress);

/// The text after the last "." of the whole path, lower-cased; empty without ".".
std::string FileExtension(const std::string& path);

/// One facet of the mesh handed to the OBJ writer (the working mesh's record).
struct ObjFacet {
    std::uint8_t colors[9];    ///< red, green, blue of corners 0, 1, 2; 255 is white
    bool deleted;              ///< deleted facets are not written
    std::int16_t material;     ///< -1 for none
    std::int32_t vertex[3];    ///< zero-based into ObjMesh::positions (3 floats each)
    std::int32_t texcoord[3];  ///< zero-based into ObjMesh::texcoords (2 doubles each); <0 none
};

/// A built mesh as the OBJ writer reads it. The incidences of each vertex are
/// taken in facet order, corner order, as the mesh builders append them.
struct ObjMesh {
    std::vector<float> positions;   ///< x, y, z per vertex, in vertex-list order
    std::vector<double> texcoords;  ///< u, v per texture-coordinate record, in list order
    std::vector<ObjFacet> facets;   ///< in facet-list order
};

/// Writes mesh as an OBJ file naming the material library "output.mtl" (not
/// created): colours on the vertex lines, one "usemtl" group per material
/// index in ascending order. The file is written beside the target and
/// renamed over it when complete, so a failure leaves an existing file as it
/// was. Returns false when the file cannot be written or an index of a live
/// facet names no record (nothing is written then).
bool WriteObjFile(const std::string& utf8Path, const ObjMesh& mesh);

}  // namespace jovmesh::io
