/*
 * Picks a reader by file extension, or the STL reader directly, and passes its result through a
 * last check for usable triangles. Paths that are not regular files are turned away before a
 * reader opens them. Exceptions from readers and writer end here as a false return, so callers
 * deal with one kind of failure.
 */
#include "MeshImport.h"

#include <exception>
#include <filesystem>
#include <new>

#include "ConverterLibrary.h"
#include "ObjReader.h"
#include "ObjWriter.h"
#include "SceneImport.h"
#include "StlReader.h"

namespace jovmesh::io {
namespace {

/// Keeps the soup only when the mesh build would keep one of its triangles.
bool KeepWhenUsable(ImportedSoup* out) {
    const std::size_t count = out->TriangleCount();
    // One triangle with three distinct corners is enough to keep the whole soup, degenerate
    // triangles included. An empty soup skips the loop and is refused.
    for (std::size_t t = 0; t < count; ++t)
        if (HasThreeDistinctCorners(&out->corners[9 * t])) return true;
    out->Clear();
    return false;
}

// Only the STL reader receives progress; for other formats the caller's value is left untouched
// here.
bool ReadByExtension(const std::string& path, ImportedSoup* out, int* progress) {
    const std::string ext = FileExtension(path);
    if (ext == "stl") return StlReader(progress).Read(path, out);
    if (ext == "obj") return ObjReader().Read(path, out);
    if (ext == "wrl") return ImportSceneFile(path, kSceneVrml, out);
    if (ext == "x3d") return ImportSceneFile(path, kSceneX3d, out);
    if (ext == "igs" || ext == "iges")
        return ConvertWithConverterLibrary(path, ConverterFormat::kIges, out);
    if (ext == "stp" || ext == "step")
        return ConvertWithConverterLibrary(path, ConverterFormat::kStep, out);
    return false;
}

}  // namespace

// All five arrays go together: colour bytes left from an earlier OBJ file would make the next soup
// look like one to be built from colour bytes.
void ImportedSoup::Clear() {
    corners.clear();
    colors.clear();
    texcoords.clear();
    materials.clear();
    colorBytes.clear();
}

// "part.STL" gives "stl" and "mesh.obj.gz" gives "gz". A dot in a folder name counts too:
// "v1.2/mesh" gives "2/mesh", which matches no format. Only A to Z are lowered, whatever the
// locale.
std::string FileExtension(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = path.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

// Only regular files are read: a FIFO or device would block the import or
// never end.
bool IsRegularFile(const std::string& path) {
    // The overload with an error code returns false for a missing path instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool ImportMeshFile(const std::string& utf8Path, ImportedSoup* out, int* progress) {
    if (!out) return false;
    try {
        out->Clear();
        if (!IsRegularFile(utf8Path)) return false;
        if (!ReadByExtension(utf8Path, out, progress)) {
            out->Clear();
            return false;
        }
        return KeepWhenUsable(out);
    } catch (...) {
        // Memory exhaustion or any other failure reads as "nothing".
        out->Clear();
        return false;
    }
}

bool ReadStlFile(const std::string& utf8Path, ImportedSoup* out, int* progress) {
    if (!out) return false;
    try {
        out->Clear();
        if (!IsRegularFile(utf8Path)) return false;
        return StlReader(progress).Read(utf8Path, out) && KeepWhenUsable(out);
    } catch (...) {
        out->Clear();
        return false;
    }
}

bool WriteObjFile(const std::string& utf8Path, const ObjMesh& mesh) {
    try {
        return ObjWriter::Write(utf8Path, mesh);
    } catch (...) {
        return false;
    }
}

}  // namespace jovmesh::io
