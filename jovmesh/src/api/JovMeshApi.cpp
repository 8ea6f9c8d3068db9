// The exported C interface: each body converts, runs the core and hands the
// result out through the library-owned arrays. Nothing is thrown across it.
#include "jovmesh/JovMesh.h"

#include <memory>
#include <optional>
#include <string>

#include "MeshModel.h"
#include "ParallelLoops.h"
#include "ResultArrays.h"
#include "SoupReduction.h"
#include "io/MeshImport.h"

using jovmesh::MeshModel;
using jovmesh::ResultArrays;

namespace {

// Progress and handed-out arrays are reached through this one object, so freeVertexArray acts on
// what an earlier call exported.
ResultArrays& Results() {
    return ResultArrays::Instance();
}

/// Ends a failed call with 0 triangles (valid empty arrays when memory allows).
void FailWithEmptyResult(unsigned* outTriCount, float** outSoup) {
    // The count is zeroed before anything that can throw. This runs inside the callers' catch
    // blocks, so a second failure has to stop here, leaving a null soup beside the count of 0.
    if (outTriCount) *outTriCount = 0;
    try {
        Results().ExportPositions(MeshModel(), outTriCount, outSoup);
    } catch (...) {
        if (outSoup) *outSoup = nullptr;
    }
}

// A null soup leaves the mesh empty, and a null count is read as 0 triangles. This input carries
// positions only, hence the three null attribute arrays.
void BuildFromInput(MeshModel& mesh, float** inSoup, unsigned* inTriCount) {
    const unsigned n = inTriCount ? *inTriCount : 0;
    const float* soup = inSoup ? *inSoup : nullptr;
    if (soup == nullptr) return;
    mesh.buildFromSoup(n, soup, nullptr, nullptr, nullptr);
}

void BuildFromImport(MeshModel& mesh, const jovmesh::io::ImportedSoup& soup) {
    const std::size_t n = soup.TriangleCount();
    if (n == 0) return;
    // An empty vector may still return a non-null data pointer, so absence is turned into null
    // explicitly.
    const auto orNull = [](const auto& v) { return v.empty() ? nullptr : v.data(); };
    // Byte colours take precedence: if both colour arrays are filled, soup.colors is ignored.
    if (!soup.colorBytes.empty()) {
        mesh.buildFromByteSoup(n, soup.corners.data(), soup.colorBytes.data(),
                               orNull(soup.texcoords), orNull(soup.materials));
    } else {
        mesh.buildFromSoup(n, soup.corners.data(), orNull(soup.colors), orNull(soup.texcoords),
                           orNull(soup.materials));
    }
}

// A negative index counts as no material, and deleted facets are skipped so that they cannot block
// the hole filling.
bool HasMaterial(const MeshModel& mesh) {
    for (const jovmesh::MeshFacet& f : mesh.facets)
        if (!f.deleted && f.material >= 0) return true;
    return false;
}

}  // namespace

extern "C" {

JOVMESH_API void meshReduceFromData(float ratio, float** inSoup, unsigned* inTriCount,
                                    float** outSoup, unsigned* outTriCount, int* progress) {
    // Success and failure both fall through to EndProgress, so progress reaches 100 even when the
    // call failed; the failure shows only as 0 triangles.
    Results().BeginProgress(progress);
    try {
        Results().Progress(0);
        // A plain soup takes the random reduction: it runs on flat arrays.
        const std::size_t n = inTriCount ? *inTriCount : 0;
        const float* soup = inSoup ? *inSoup : nullptr;
        std::unique_ptr<float[]> positions;
        const std::size_t count =
            jovmesh::reduceSoupPositions(n, soup, ratio, positions, [] { Results().Progress(30); });
        Results().Progress(70);
        // The results object takes over the buffer behind outSoup, so positions must not be used
        // afterwards.
        Results().AdoptPositions(std::move(positions), count, outTriCount, outSoup);
    } catch (...) {
        FailWithEmptyResult(outTriCount, outSoup);
    }
    Results().Progress(100);
    Results().EndProgress();
}

JOVMESH_API void modelRepairFromData(float** inSoup, unsigned* inTriCount, float** outSoup,
                                     unsigned* outTriCount, int* progress) {
    // The repair's passes alternate short loops with long serial walks (the
    // orientation, the hole search): a team only spins through them.
    const jovmesh::OneThreadLoops oneThread;
    Results().BeginProgress(progress);
    try {
        Results().Progress(0);
        MeshModel mesh;
        BuildFromInput(mesh, inSoup, inTriCount);
        Results().Progress(30);
        mesh.splitShells();
        mesh.removeDuplicateFacets();
        mesh.orientShells();
        // One live facet with a material is enough to skip hole filling for the whole mesh.
        if (!HasMaterial(mesh)) mesh.fillHoles();
        mesh.rebuild();
        Results().Progress(70);
        Results().ExportPositions(mesh, outTriCount, outSoup);
    } catch (...) {
        FailWithEmptyResult(outTriCount, outSoup);
    }
    Results().Progress(100);
    Results().EndProgress();
}

// A negative ratio skips the reduction, while 0 still runs it. A checkMode below -1 skips the
// check, -1 runs it as mode 0, and other values pass unchanged: -2 returns false without looking,
// 3 runs mode 3.
JOVMESH_API bool meshPreprocessorCtrlFromFile(const char* stlPath, int checkMode, float ratio,
                                              float** outSoup, unsigned* outTriCount,
                                              int* progress) {
    bool defect = false;
    bool exported = false;
    Results().BeginProgress(progress);
    try {
        Results().Progress(0);
        MeshModel mesh;
        // Without a reduction the build and the check run on this thread:
        // the check is one serial walk, and a team would spin through it.
        std::optional<jovmesh::OneThreadLoops> oneThread;
        if (stlPath) {
            jovmesh::io::ImportedSoup soup;
            jovmesh::io::ReadStlFile(stlPath, &soup, Results().ProgressTarget());
            // Emplaced after the file is read, so the limit covers the build but not the reading;
            // the optional sits outside this block to last through the check.
            if (ratio < 0) oneThread.emplace();
            BuildFromImport(mesh, soup);
        }
        Results().Progress(50);
        if (ratio >= 0) mesh.Reduce(ratio);
        Results().Progress(80);
        Results().ExportPositions(mesh, outTriCount, outSoup);
        // Set only once the export has returned, so the handler does not free an array left by an
        // earlier call.
        exported = true;
        Results().Progress(85);
        if (checkMode >= -1) defect = mesh.checkMesh(checkMode == -1 ? 0 : checkMode);
    } catch (...) {
        // A check that runs out of memory ends the call empty; the positions
        // this call handed out are released, not lost.
        if (exported) Results().FreeVertexArray();
        FailWithEmptyResult(outTriCount, outSoup);
        // Failure returns false just like a mesh without defects, so the return value alone does
        // not tell them apart.
        defect = false;
    }
    Results().Progress(100);
    Results().EndProgress();
    return defect;
}

JOVMESH_API void separateFromData(float* soup, float* rgb, float* uv, int* material,
                                  unsigned triCount, float** outSoup, float** outRgb, float** outUv,
                                  int** outMaterial, int** outPartTriCounts,
                                  unsigned* outPartCount) {
    try {
        MeshModel mesh;
        // The attribute arrays are passed on as given, null included; without a soup the mesh
        // stays empty.
        if (soup) mesh.buildFromSoup(triCount, soup, rgb, uv, material);
        mesh.SeparateParts();
        Results().ExportParts(mesh, outPartCount, outPartTriCounts, outSoup, outRgb, outUv,
                              outMaterial);
    } catch (...) {
        try {
            Results().ExportParts(MeshModel(), outPartCount, outPartTriCounts, outSoup, outRgb,
                                  outUv, outMaterial);
        } catch (...) {
            // Last resort when even the empty export fails: only the count is cleared here, so the
            // caller must read it before the other outputs.
            if (outPartCount) *outPartCount = 0;
        }
    }
}

JOVMESH_API void importFileStep(const char* path, float** outSoup, unsigned* outTriCount) {
    try {
        jovmesh::io::ImportedSoup soup;
        // No format is passed along, which lets importFileIges share this body. A null path
        // exports an empty soup.
        if (path) jovmesh::io::ImportMeshFile(path, &soup, nullptr);
        // Only the positions leave this call: the mesh is welded, not built.
        Results().ExportWeldedSoup(soup.TriangleCount(), soup.corners.data(),
                                   !soup.colorBytes.empty(), outTriCount, outSoup);
    } catch (...) {
        FailWithEmptyResult(outTriCount, outSoup);
    }
}

JOVMESH_API void importFileIges(const char* path, float** outSoup, unsigned* outTriCount) {
    importFileStep(path, outSoup, outTriCount);
}

JOVMESH_API void saveasObjFromDataDoublePrecision(const char* path, double* soup, double* rgb,
                                                  double* uv, int* material, int triCount) {
    if (path == nullptr) return;
    try {
        MeshModel mesh;
        // A null soup or a count of zero or less skips the build, yet the file is still written,
        // from an empty mesh.
        if (soup && triCount > 0) mesh.buildFromDoubleSoup(triCount, soup, rgb, uv, material);
        jovmesh::io::ObjMesh obj;
        // Vertex i fills positions 3i to 3i + 2 in mesh order, so the facets' vertex indices can
        // be copied without renumbering.
        obj.positions.reserve(3 * mesh.vertices.size());
        for (const jovmesh::MeshVertex& v : mesh.vertices) {
            obj.positions.push_back(v.x);
            obj.positions.push_back(v.y);
            obj.positions.push_back(v.z);
        }
        obj.texcoords.reserve(2 * mesh.uvs.size());
        for (const jovmesh::UvCoord& c : mesh.uvs) {
            obj.texcoords.push_back(c.u);
            obj.texcoords.push_back(c.v);
        }
        obj.facets.reserve(mesh.facets.size());
        for (const jovmesh::MeshFacet& f : mesh.facets) {
            jovmesh::io::ObjFacet o{};
            for (int k = 0; k < 9; ++k) o.colors[k] = f.rgb[k];
            // Deleted facets are carried over with their flag instead of being dropped, so the
            // writer has to deal with them.
            o.deleted = f.deleted != 0;
            o.material = f.material;
            for (int k = 0; k < 3; ++k) {
                o.vertex[k] = f.v[k];
                o.texcoord[k] = f.uv[k];
            }
            obj.facets.push_back(o);
        }
        // Nothing is returned, so the caller is not told whether the write succeeded.
        jovmesh::io::WriteObjFile(path, obj);
    } catch (...) {
        // The writer leaves an existing file untouched when it fails.
    }
}

// The library owns this memory, so callers release it here and must drop the exported pointers.
JOVMESH_API void freeVertexArray(void) {
    Results().FreeVertexArray();
}

JOVMESH_API void freeAllArray(void) {
    Results().FreeAll();
}

}  // extern "C"
