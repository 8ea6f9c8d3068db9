// Builders of the indexed mesh: welding a triangle soup into shared vertices,
// the rebuild after facets were deleted, and the split into shells.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "MeshModel.h"
#include "WeldTable.h"

namespace jovmesh {

namespace {

std::uint32_t FloatBits(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

/// trunc(value) as a 64-bit integer; not-a-number gives 0, huge values saturate.
std::int64_t TruncToInt64(double value) {
    if (!(value == value)) return 0;
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

/// The low 8 bits of trunc(value), as the builders store colour bytes.
std::uint8_t LowByte(double value) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(TruncToInt64(value)) & 0xFF);
}

std::int16_t LowInt16(int value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned>(value)));
}

/// Colour bytes of soup triangle t from colours in 0..1.
template <typename Real>
void SetFacetColours(MeshFacet& f, const Real* colours, std::size_t t) {
    for (int k = 0; k < 9; ++k) f.rgb[k] = LowByte(double(colours[9 * t + k]) * 255.0);
}

/// Gives a textured facet the three texture coordinates of soup triangle t,
/// appended to uvs.
template <typename Real>
void AppendFacetUvs(std::vector<UvCoord>& uvs, MeshFacet& f, const Real* uv, std::size_t t) {
    for (int c = 0; c < 3; ++c) {
        const auto index = static_cast<std::int32_t>(uvs.size());
        uvs.push_back({uv[6 * t + 2 * c], uv[6 * t + 2 * c + 1], index});
        f.uv[c] = index;
    }
}

/// Cell index trunc(q) clamped to 0..last; q not above 0 or not a number gives 0.
template <typename T>
std::uint32_t ClampCell(T q, std::uint32_t last) {
    if (!(q > T(0))) return 0;
    if (q >= T(last)) return last;
    return static_cast<std::uint32_t>(q);
}

std::uint64_t BitKey(float x, float y, float z) {
    return std::uint64_t(FloatBits(z)) * 118081u + std::uint64_t(FloatBits(y)) * 110881u +
           std::uint64_t(FloatBits(x)) * 108881u;
}

std::uint64_t ScaledKey(float x, float y, float z) {
    const auto k = [](float c) {
        return static_cast<std::uint64_t>(TruncToInt64(double(c) * 1000003.0));
    };
    return k(x) * 108881u + k(y) * 110881u + k(z) * 118081u;
}

/// Corner -> vertex ids of a soup, appending the new vertices in order of first
/// appearance. cellOf(x, y, z) gives the flat grid cell of a corner.
template <typename PositionFn, typename CellFn, typename KeyFn>
std::vector<std::int32_t> WeldCorners(std::size_t n, PositionFn position, CellFn cellOf,
                                      KeyFn keyOf, std::vector<MeshVertex>& vertices) {
    std::vector<std::int32_t> ids(3 * n);
    // A closed mesh has about half as many vertices as triangles; the table grows beyond.
    WeldTable table(n / 2 + 16);
    vertices.reserve(n / 2 + 16);
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        float x, y, z;
        position(corner, x, y, z);
        const auto candidate = static_cast<std::int32_t>(vertices.size());
        const std::int32_t id = table.FindOrInsert(cellOf(x, y, z), keyOf(x, y, z), candidate);
        if (id == candidate) {
            MeshVertex v;
            v.x = x;
            v.y = y;
            v.z = z;
            v.index = candidate;
            vertices.push_back(std::move(v));
        }
        ids[corner] = id;
    }
    return ids;
}

bool Distinct(const std::int32_t* id) {
    return id[0] != id[1] && id[1] != id[2] && id[0] != id[2];
}

/// Reserves every vertex's incidence list for the kept triangles.
void ReserveIncidence(const std::vector<std::int32_t>& ids, bool keepAll,
                      std::vector<MeshVertex>& vertices) {
    std::vector<std::uint32_t> valence(vertices.size(), 0);
    for (std::size_t t = 0; t < ids.size() / 3; ++t) {
        if (!keepAll && !Distinct(&ids[3 * t])) continue;
        for (int c = 0; c < 3; ++c) ++valence[ids[3 * t + c]];
    }
    for (std::size_t i = 0; i < vertices.size(); ++i) vertices[i].incidence.reserve(valence[i]);
}

struct Extent {
    double min[3];
    double size[3];
};

template <typename T>
Extent SoupExtent(std::size_t n, const T* coords) {
    T lo[3] = {T(1000000), T(1000000), T(1000000)};
    T hi[3] = {T(-1000000), T(-1000000), T(-1000000)};
    for (std::size_t i = 0; i < 3 * n; ++i) {
        for (int a = 0; a < 3; ++a) {
            const T c = coords[3 * i + a];
            if (c < lo[a]) lo[a] = c;
            if (c > hi[a]) hi[a] = c;
        }
    }
    Extent e;
    for (int a = 0; a < 3; ++a) {
        e.min[a] = lo[a];
        e.size[a] = std::max(T(0), T(hi[a] - lo[a]));
    }
    return e;
}

}  // namespace

MeshFacet makeFacet(std::int32_t a, std::int32_t b, std::int32_t c) {
    MeshFacet f;
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
    return f;
}

void MeshModel::appendFacetIncidence(std::int32_t facet) {
    const MeshFacet& f = facets[facet];
    for (int c = 0; c < 3; ++c) vertices[f.v[c]].incidence.push_back({facet, c});
}

std::size_t MeshModel::liveFacetCount() const {
    std::size_t n = 0;
    for (const MeshFacet& f : facets) n += f.deleted ? 0 : 1;
    return n;
}

void MeshModel::buildFromSoup(std::size_t n, const float* coords, const float* colours,
                              const float* uv, const int* materials) {
    facets.clear();
    vertices.clear();
    uvs.clear();
    if (n == 0 || coords == nullptr) return;

    // The grid is computed in float, as the cells of the original welding were.
    const Extent e = SoupExtent(n, coords);
    float lo[3], cell[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = float(e.min[a]);
        cell[a] = float(e.size[a]) / 100.0f;
    }
    const auto cellOf = [&](float x, float y, float z) {
        const float c[3] = {x, y, z};
        std::uint32_t idx[3];
        for (int a = 0; a < 3; ++a)
            idx[a] = c[a] > lo[a] ? ClampCell((c[a] - lo[a]) / cell[a], 100) : 0;
        return (idx[0] * 101 + idx[1]) * 101 + idx[2];
    };
    const auto position = [&](std::size_t corner, float& x, float& y, float& z) {
        x = coords[3 * corner];
        y = coords[3 * corner + 1];
        z = coords[3 * corner + 2];
    };
    const std::vector<std::int32_t> ids = WeldCorners(n, position, cellOf, BitKey, vertices);
    ReserveIncidence(ids, false, vertices);
    facets.reserve(n);

    for (std::size_t t = 0; t < n; ++t) {
        const std::int32_t* id = &ids[3 * t];
        if (!Distinct(id)) continue;
        MeshFacet f = makeFacet(id[0], id[1], id[2]);
        if (colours) SetFacetColours(f, colours, t);
        if (materials) f.material = LowInt16(materials[t]);
        if (f.material >= 0 && uv) AppendFacetUvs(uvs, f, uv, t);
        facets.push_back(f);
        appendFacetIncidence(static_cast<std::int32_t>(facets.size() - 1));
    }
}

void MeshModel::buildFromByteSoup(std::size_t n, const float* coords, const std::uint8_t* colours,
                                  const float* uv, const int* materials) {
    facets.clear();
    vertices.clear();
    uvs.clear();
    if (n == 0 || coords == nullptr) return;

    const Extent e = SoupExtent(n, coords);
    // Larger meshes get a finer grid: one cell up to 20,000 triangles, 51 per
    // axis above 1,000,000.
    const std::size_t divisions = 50 / (1000000 / n + 1);
    const auto last = static_cast<std::uint32_t>(divisions);
    const std::uint32_t side = last + 1;
    double lo[3];
    float cell[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = e.min[a];
        cell[a] = float(e.size[a]) / float(divisions);
    }
    const auto cellOf = [&](float x, float y, float z) {
        const float c[3] = {x, y, z};
        std::uint32_t idx[3];
        for (int a = 0; a < 3; ++a)
            idx[a] =
                c[a] > lo[a] && last > 0 ? ClampCell((c[a] - lo[a]) / double(cell[a]), last) : 0;
        return (idx[0] * side + idx[1]) * side + idx[2];
    };
    const auto position = [&](std::size_t corner, float& x, float& y, float& z) {
        x = coords[3 * corner];
        y = coords[3 * corner + 1];
        z = coords[3 * corner + 2];
    };
    const std::vector<std::int32_t> ids = WeldCorners(n, position, cellOf, BitKey, vertices);
    ReserveIncidence(ids, false, vertices);
    facets.reserve(n);

    for (std::size_t t = 0; t < n; ++t) {
        const std::int32_t* id = &ids[3 * t];
        if (!Distinct(id)) continue;
        MeshFacet f = makeFacet(id[0], id[1], id[2]);
        if (colours) std::memcpy(f.rgb, colours + 9 * t, 9);
        if (materials) f.material = LowInt16(materials[t]);
        if (f.material >= 0 && uv) AppendFacetUvs(uvs, f, uv, t);
        facets.push_back(f);
        appendFacetIncidence(static_cast<std::int32_t>(facets.size() - 1));
    }
}

void MeshModel::buildFromDoubleSoup(std::size_t n, const double* coords, const double* colours,
                                    const double* uv, const int* materials) {
    facets.clear();
    vertices.clear();
    uvs.clear();
    if (n == 0 || coords == nullptr) return;

    const Extent e = SoupExtent(n, coords);
    double cell[3];
    for (int a = 0; a < 3; ++a) cell[a] = e.size[a] / 10.0;
    const auto cellOf = [&](float x, float y, float z) {
        const double c[3] = {x, y, z};
        std::uint32_t idx[3];
        for (int a = 0; a < 3; ++a) idx[a] = ClampCell((c[a] - e.min[a]) / cell[a], 10);
        return (idx[0] * 11 + idx[1]) * 11 + idx[2];
    };
    const auto position = [&](std::size_t corner, float& x, float& y, float& z) {
        x = float(coords[3 * corner]);
        y = float(coords[3 * corner + 1]);
        z = float(coords[3 * corner + 2]);
    };
    const std::vector<std::int32_t> ids = WeldCorners(n, position, cellOf, ScaledKey, vertices);
    ReserveIncidence(ids, true, vertices);

    facets.resize(n);
    for (std::size_t t = 0; t < n; ++t) {
        MeshFacet& f = facets[t];
        f = makeFacet(ids[3 * t], ids[3 * t + 1], ids[3 * t + 2]);
        if (materials) f.material = LowInt16(materials[t]);
        if (colours) SetFacetColours(f, colours, t);
        appendFacetIncidence(static_cast<std::int32_t>(t));
        if (f.material >= 0 && uv) AppendFacetUvs(uvs, f, uv, t);
    }
}

void MeshModel::rebuild() {
    const std::size_t live = liveFacetCount();
    if (live == 0) return;
    std::vector<float> coords(9 * live);
    std::vector<std::uint8_t> colours(9 * live);
    std::vector<float> uv(6 * live, 0.0f);
    std::vector<int> materials(live);
    std::size_t t = 0;
    for (const MeshFacet& f : facets) {
        if (f.deleted) continue;
        for (int c = 0; c < 3; ++c) {
            const MeshVertex& v = vertices[f.v[c]];
            coords[9 * t + 3 * c] = v.x;
            coords[9 * t + 3 * c + 1] = v.y;
            coords[9 * t + 3 * c + 2] = v.z;
            if (f.material >= 0 && f.uv[c] >= 0 && std::size_t(f.uv[c]) < uvs.size()) {
                uv[6 * t + 2 * c] = float(uvs[f.uv[c]].u);
                uv[6 * t + 2 * c + 1] = float(uvs[f.uv[c]].v);
            }
        }
        std::memcpy(&colours[9 * t], f.rgb, 9);
        materials[t] = f.material;
        ++t;
    }
    buildFromByteSoup(live, coords.data(), colours.data(), uv.data(), materials.data());
}

void MeshModel::splitShells() {
    shells.clear();
    std::vector<char> visited(facets.size(), 0);
    for (std::size_t i = 0; i < facets.size(); ++i)
        if (facets[i].deleted) visited[i] = 1;
    std::vector<std::int32_t> stack;
    for (std::size_t start = 0; start < facets.size(); ++start) {
        if (visited[start]) continue;
        visited[start] = 1;
        stack.push_back(static_cast<std::int32_t>(start));
        Shell shell;
        while (!stack.empty()) {
            const std::int32_t f = stack.back();
            stack.pop_back();
            shell.push_back(f);
            const MeshFacet& facet = facets[f];
            for (int k = 0; k < 3; ++k) {
                const std::int32_t w = facet.v[(k + 1) % 3];
                for (const FacetCorner& inc : vertices[facet.v[k]].incidence) {
                    if (visited[inc.facet] || inc.facet == f) continue;
                    const MeshFacet& other = facets[inc.facet];
                    if (other.v[(inc.corner + 2) % 3] == w || other.v[(inc.corner + 1) % 3] == w) {
                        visited[inc.facet] = 1;
                        stack.push_back(inc.facet);
                    }
                }
            }
        }
        std::sort(shell.begin(), shell.end());
        shells.push_back(std::move(shell));
    }
}

}  // namespace jovmesh
