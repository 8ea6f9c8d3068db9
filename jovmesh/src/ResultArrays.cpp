/*
 * Flattens meshes into plain arrays that outlive the call and hands their addresses to the caller.
 * The mesh exports count the live facets, allocate for that count, write the facets in mesh order
 * and store the pointers in one shared instance; the variants that yield only positions set the
 * side pointers to null. Counting has to come first because the writing loops check no bounds.
 * Callers receive the stored pointers themselves, so these become invalid once the matching
 * release method runs.
 */
#include "ResultArrays.h"

#include "LargeBuffers.h"

namespace jovmesh {
namespace {

/// float(byte / 255.0) for every colour byte.
struct ByteColours {
    float value[256];
    ByteColours() {
        // Divides in double and rounds once to float: 51 gives 0.2f and 255 gives exactly 1.
        for (int b = 0; b < 256; ++b) value[b] = float(b / 255.0);
    }
};

}  // namespace

ResultArrays& ResultArrays::Instance() {
    static ResultArrays arrays;
    return arrays;
}

void ResultArrays::Allocate(std::size_t triangles) {
    // All four are allocated before any reference changes, so a failed
    // allocation leaves the previous result references untouched.
    float* positions = new float[9 * triangles];
    adviseHugePages(positions, 36 * triangles);
    float* colours = nullptr;
    float* uv = nullptr;
    try {
        colours = new float[9 * triangles];
        uv = new float[6 * triangles];
        // Being the last allocation, this one can go straight into the member: if it throws, the
        // member keeps its old value and only the locals need freeing.
        materialArray_ = new int[triangles];
    } catch (...) {
        delete[] positions;
        delete[] colours;
        delete[] uv;
        throw;
    }
    vertexArray_ = positions;
    colorArray_ = colours;
    uvArray_ = uv;
}

// Appends the live facets of one mesh from triangle slot t and returns the next unused slot.
// Allocate must have made room for them. With t = 2 and corner k = 1 the position lands in floats
// 21 to 23 and the texture pair in 14 and 15.
std::size_t ResultArrays::Fill(const MeshModel& mesh, std::size_t t) {
    static const ByteColours colourOf;
    const bool hasUv = !mesh.uvs.empty();
    for (const MeshFacet& f : mesh.facets) {
        // A deleted facet does not advance t, so the output has no gaps and matches the live
        // count.
        if (f.deleted) continue;
        materialArray_[t] = f.material;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = mesh.vertices[f.v[k]];
            vertexArray_[9 * t + 3 * k] = v.x;
            vertexArray_[9 * t + 3 * k + 1] = v.y;
            vertexArray_[9 * t + 3 * k + 2] = v.z;
            for (int c = 0; c < 3; ++c)
                colorArray_[9 * t + 3 * k + c] = colourOf.value[f.rgb[3 * k + c]];
            double u = 0, w = 0;
            // The index is checked before the lookup; a corner without a material or with an index
            // outside the list keeps 0, 0.
            if (hasUv && f.material >= 0 && f.uv[k] >= 0 &&
                std::size_t(f.uv[k]) < mesh.uvs.size()) {
                u = mesh.uvs[f.uv[k]].u;
                w = mesh.uvs[f.uv[k]].v;
            }
            uvArray_[6 * t + 2 * k] = float(u);
            uvArray_[6 * t + 2 * k + 1] = float(w);
        }
        ++t;
    }
    return t;
}

void ResultArrays::ExportResult(const MeshModel& mesh, unsigned* outTriCount, float** outSoup) {
    const std::size_t n = mesh.liveFacetCount();
    Allocate(n);
    Fill(mesh, 0);
    if (outTriCount) *outTriCount = static_cast<unsigned>(n);
    if (outSoup) *outSoup = vertexArray_;
}

void ResultArrays::ExportPositions(const MeshModel& mesh, unsigned* outTriCount, float** outSoup) {
    const std::size_t n = mesh.liveFacetCount();
    float* positions = new float[9 * n];
    adviseHugePages(positions, 36 * n);
    float* out = positions;
    for (const MeshFacet& f : mesh.facets) {
        if (f.deleted) continue;
        for (int k = 0; k < 3; ++k, out += 3) {
            const MeshVertex& v = mesh.vertices[f.v[k]];
            out[0] = v.x;
            out[1] = v.y;
            out[2] = v.z;
        }
    }
    // The side arrays end released, as after ExportResult and ReleaseSideArrays.
    vertexArray_ = positions;
    colorArray_ = nullptr;
    uvArray_ = nullptr;
    materialArray_ = nullptr;
    if (outTriCount) *outTriCount = static_cast<unsigned>(n);
    if (outSoup) *outSoup = vertexArray_;
}

void ResultArrays::AdoptPositions(std::unique_ptr<float[]> positions, std::size_t triangles,
                                  unsigned* outTriCount, float** outSoup) {
    // Ownership passes to the member without a free; FreeVertexArray later uses delete[], so the
    // buffer must come from new[].
    vertexArray_ = positions.release();
    colorArray_ = nullptr;
    uvArray_ = nullptr;
    materialArray_ = nullptr;
    if (outTriCount) *outTriCount = static_cast<unsigned>(triangles);
    if (outSoup) *outSoup = vertexArray_;
}

void ResultArrays::ExportWeldedSoup(std::size_t n, const float* coords, bool scaledGrid,
                                    unsigned* outTriCount, float** outSoup) {
    // Sized for all n input triangles; the caller is told the count that weldedPositions returns
    // instead.
    float* positions = new float[9 * n];
    adviseHugePages(positions, 36 * n);
    std::size_t count = 0;
    try {
        count = weldedPositions(n, coords, scaledGrid, positions);
    } catch (...) {
        delete[] positions;
        throw;
    }
    vertexArray_ = positions;
    colorArray_ = nullptr;
    uvArray_ = nullptr;
    materialArray_ = nullptr;
    if (outTriCount) *outTriCount = static_cast<unsigned>(count);
    if (outSoup) *outSoup = vertexArray_;
}

void ResultArrays::ExportEmpty(unsigned* outTriCount, float** outSoup) {
    ExportResult(MeshModel(), outTriCount, outSoup);
}

void ResultArrays::ExportParts(const MeshModel& mesh, unsigned* outPartCount,
                               int** outPartTriCounts, float** outSoup, float** outRgb,
                               float** outUv, int** outMaterial) {
    int* sizes = new int[mesh.parts.size()];
    std::size_t total = 0;
    for (std::size_t p = 0; p < mesh.parts.size(); ++p) {
        const std::size_t n = mesh.parts[p].liveFacetCount();
        sizes[p] = static_cast<int>(n);
        total += n;
    }
    // The sizes stay local until this succeeds, so a failed allocation leaves the previous part
    // sizes in place.
    try {
        Allocate(total);
    } catch (...) {
        delete[] sizes;
        throw;
    }
    partTriCountArray_ = sizes;
    std::size_t t = 0;
    // Each part starts where the one before it ended: parts of 3 and 5 live facets make the calls
    // return 3, then 8.
    for (const MeshModel& part : mesh.parts) t = Fill(part, t);
    if (outPartCount) *outPartCount = static_cast<unsigned>(mesh.parts.size());
    if (outPartTriCounts) *outPartTriCounts = partTriCountArray_;
    if (outSoup) *outSoup = vertexArray_;
    if (outRgb) *outRgb = colorArray_;
    if (outUv) *outUv = uvArray_;
    if (outMaterial) *outMaterial = materialArray_;
}

// Nulling the pointers makes a repeated call harmless, as delete[] ignores null; FreeAll may thus
// follow an earlier release.
void ResultArrays::ReleaseSideArrays() {
    delete[] colorArray_;
    delete[] uvArray_;
    delete[] materialArray_;
    colorArray_ = nullptr;
    uvArray_ = nullptr;
    materialArray_ = nullptr;
}

void ResultArrays::FreeVertexArray() {
    delete[] vertexArray_;
    vertexArray_ = nullptr;
}

void ResultArrays::FreeAll() {
    FreeVertexArray();
    ReleaseSideArrays();
    delete[] partTriCountArray_;
    partTriCountArray_ = nullptr;
}

}  // namespace jovmesh
