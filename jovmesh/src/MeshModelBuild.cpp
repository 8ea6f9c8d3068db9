// Builders of the indexed mesh: welding a triangle soup into shared vertices,
// the rebuild after facets were deleted, and the split into shells.
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "CornerWeld.h"
#include "LargeBuffers.h"
#include "MeshModel.h"
#include "ParallelLoops.h"
#include "SoupGrid.h"

namespace jovmesh {

namespace {

/// trunc(value) as a 64-bit integer; not-a-number gives 0, huge values saturate.
std::int64_t TruncToInt64(double value) {
    // This test is true for not-a-number alone. It has to come first, because both range tests
    // below are false for not-a-number and the cast would then be undefined.
    if (!(value == value)) return 0;
    // The limits lie just inside the 64-bit range (2^63 is about 9.223e18), so whatever reaches
    // the cast fits. Infinities are caught here too.
    if (value >= 9.2e18) return INT64_MAX;
    if (value <= -9.2e18) return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

/// The low 8 bits of trunc(value), as the builders store colour bytes.
std::uint8_t LowByte(double value) {
    // Values outside a byte wrap instead of being clamped: 255.0 stays 255, 257.55 becomes 1 and
    // -2.55 becomes 254.
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(TruncToInt64(value)) & 0xFF);
}

// Keeps the low 16 bits, so -1 stays -1 and 40000 becomes -25536. The sign matters later:
// AddFacetUvs and rebuild treat a negative material as untextured.
std::int16_t LowInt16(int value) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<unsigned>(value)));
}

/// Colour bytes of soup triangle t from colours in 0..1.
template <typename Real>
void SetFacetColours(MeshFacet& f, const Real* colours, std::size_t t) {
    // Truncates instead of rounding: 0.5 gives 127.5 and is stored as 127, and 255 needs a full
    // 1.0.
    for (int k = 0; k < 9; ++k) f.rgb[k] = LowByte(double(colours[9 * t + k]) * 255.0);
}

/// Gives a textured facet the three texture coordinates of soup triangle t,
/// appended to uvs.
template <typename Real>
void AppendFacetUvs(std::vector<UvCoord>& uvs, MeshFacet& f, const Real* uv, std::size_t t) {
    // The soup holds six values per triangle, a u and v pair per corner, so corner 2 of triangle 1
    // is read from entries 10 and 11.
    for (int c = 0; c < 3; ++c) {
        // The index is taken before the push, so it equals the position of the new entry. This
        // ties the function to one thread at a time per uvs.
        const auto index = static_cast<std::int32_t>(uvs.size());
        uvs.push_back({uv[6 * t + 2 * c], uv[6 * t + 2 * c + 1], index});
        f.uv[c] = index;
    }
}

std::uint64_t BitKey(float x, float y, float z) {
    return bitKey(x, y, z);
}

// Coordinates are compared after scaling by 1000003 and truncation, so nearly equal values can
// share a key: 0.5 gives 500001. Negative values convert to unsigned modulo 2^64, and the weighted
// sum wraps the same way, which is well defined.
std::uint64_t ScaledKey(float x, float y, float z) {
    const auto k = [](float c) {
        return static_cast<std::uint64_t>(TruncToInt64(double(c) * 1000003.0));
    };
    return k(x) * 108881u + k(y) * 110881u + k(z) * 118081u;
}

/// The weld of count points: points equal in grid cell and key share a vertex.
template <typename PositionFn, typename CellFn, typename KeyFn>
WeldResult WeldPoints(std::size_t count, PositionFn position, CellFn cellOf, KeyFn keyOf) {
    // Vertex ids are 32-bit signed, so larger inputs are refused up front. For a soup with three
    // corners per triangle the largest accepted n is 715,827,882.
    if (count >= std::size_t(INT32_MAX)) throw std::bad_alloc();
    RawVector<std::uint32_t> cells;
    RawVector<std::uint64_t> keys;
    // Both arrays are sized without being given values here; the loop below writes every entry
    // before weldCorners reads them.
    resizeLarge(cells, count);
    resizeLarge(keys, count);
    const auto total = static_cast<std::int64_t>(count);
#pragma omp parallel for schedule(static) if (total >= parallelThreshold())
    // Each pass writes just its own slot. position, cellOf and keyOf run on several threads at
    // once, so they must not change shared state.
    for (std::int64_t c = 0; c < total; ++c) {
        float x, y, z;
        position(std::size_t(c), x, y, z);
        cells[c] = cellOf(x, y, z);
        keys[c] = keyOf(x, y, z);
    }
    return weldCorners(cells.data(), keys.data(), count);
}

/// The weld of a soup: corners equal in grid cell and key share a vertex.
template <typename PositionFn, typename CellFn, typename KeyFn>
WeldResult WeldSoup(std::size_t n, PositionFn position, CellFn cellOf, KeyFn keyOf) {
    return WeldPoints(3 * n, position, cellOf, keyOf);
}

/// Corner -> vertex ids of a soup, appending the new vertices in order of first
/// appearance. cellOf(x, y, z) gives the flat grid cell of a corner.
template <typename PositionFn, typename CellFn, typename KeyFn>
std::vector<std::int32_t> WeldCorners(std::size_t n, PositionFn position, CellFn cellOf,
                                      KeyFn keyOf, std::vector<MeshVertex>& vertices) {
    // The returned ids count from 0 and are not shifted by first. They index vertices directly
    // when the list starts out empty, which the builders ensure by clearing it before the call.
    WeldResult weld = WeldSoup(n, position, cellOf, keyOf);
    const std::size_t first = vertices.size();
    resizeLarge(vertices, first + weld.firstCorner.size());
    const auto added = static_cast<std::int64_t>(weld.firstCorner.size());
#pragma omp parallel for schedule(static) if (added >= parallelThreshold())
    for (std::int64_t i = 0; i < added; ++i) {
        MeshVertex& v = vertices[first + std::size_t(i)];
        // A vertex takes the position of the first corner that welded to it, so the result does
        // not depend on how the threads share the loop.
        position(weld.firstCorner[i], v.x, v.y, v.z);
        v.index = static_cast<std::int32_t>(first + std::size_t(i));
    }
    // A member of a local object is not moved implicitly on return, so without the explicit move
    // the whole id list would be copied.
    return std::move(weld.ids);
}

// All three pairs are tested, because any two corners of a triangle may have welded together, not
// just neighbouring ones in the list.
bool Distinct(const std::int32_t* id) {
    return id[0] != id[1] && id[1] != id[2] && id[0] != id[2];
}

/// Appends a facet for every soup triangle whose corners weld to three
/// vertices (every triangle with keepAll), in soup order, and gives each
/// vertex its incidence in facet order. fill(facet, t) sets the side data of
/// soup triangle t and runs on several threads at once. Returns the soup
/// triangle of every new facet.
template <typename Fill>
std::vector<std::uint32_t> AddFacets(const std::vector<std::int32_t>& ids, bool keepAll,
                                     std::vector<MeshFacet>& facets,
                                     std::vector<MeshVertex>& vertices, Fill fill) {
    const std::size_t n = ids.size() / 3;
    const auto kept = [&](std::size_t t) { return keepAll || Distinct(&ids[3 * t]); };
    // Collected on one thread so that new facets follow soup order. source[i] is the soup triangle
    // behind new facet base + i, and the callers use it to find side data again.
    std::vector<std::uint32_t> source;
    reserveLarge(source, n);
    for (std::size_t t = 0; t < n; ++t)
        if (kept(t)) source.push_back(static_cast<std::uint32_t>(t));
    const std::size_t base = facets.size();
    // The list gets its final size before the threads start, so each can write its own slots
    // without a reallocation moving them.
    resizeLarge(facets, base + source.size());
    const auto added = static_cast<std::int64_t>(source.size());
#pragma omp parallel for schedule(static) if (added >= parallelThreshold())
    for (std::int64_t i = 0; i < added; ++i) {
        const std::size_t t = source[i];
        MeshFacet& f = facets[base + std::size_t(i)];
        // Must come before fill, since the assignment replaces the whole facet and would wipe out
        // colours or material set earlier.
        f = makeFacet(ids[3 * t], ids[3 * t + 1], ids[3 * t + 2]);
        fill(f, t);
    }
    // Each thread owns a range of vertices and fills their lists in facet order.
    const std::size_t vertexCount = vertices.size();
    // An exception may not leave a parallel region, so a failed allocation is recorded here and
    // thrown again once the threads have joined.
    std::atomic<bool> failed{false};
#pragma omp parallel if (added >= parallelThreshold())
    {
        // The actual team size is used, so the ranges cover every vertex without overlap. With 10
        // vertices and 4 threads they are 0-2, 2-5, 5-7 and 7-10, each end excluded.
        const std::size_t team = std::size_t(omp_get_num_threads());
        const std::size_t t = std::size_t(omp_get_thread_num());
        const auto lo = static_cast<std::int32_t>(vertexCount * t / team);
        const auto hi = static_cast<std::int32_t>(vertexCount * (t + 1) / team);
        try {
            // First pass: count the new uses of each owned vertex, so its list can be reserved at
            // full size and the second pass appends without allocating.
            std::vector<std::uint32_t> valence(std::size_t(hi - lo), 0);
            for (std::size_t i = 0; i < source.size(); ++i)
                for (int c = 0; c < 3; ++c) {
                    const std::int32_t v = ids[3 * source[i] + c];
                    if (v >= lo && v < hi) ++valence[v - lo];
                }
            for (std::int32_t v = lo; v < hi; ++v)
                vertices[v].incidence.reserve(vertices[v].incidence.size() + valence[v - lo]);
        } catch (...) {
            failed = true;
        }
        // A thread whose reservation failed must not append, as that could allocate and throw
        // outside the try block. Relaxed order is enough: a thread sees its own store, and the
        // others have their storage reserved whether or not they see the flag.
        if (!failed.load(std::memory_order_relaxed))
            for (std::size_t i = 0; i < source.size(); ++i)
                for (int c = 0; c < 3; ++c) {
                    // Every thread scans all corners and keeps those of its own vertices. That
                    // costs repeated reading but needs no locks, and each list comes out in
                    // ascending (facet, corner) order, which incidenceMatchesFacets tests for. A
                    // facet naming a vertex twice gives it two entries.
                    const std::int32_t v = ids[3 * source[i] + c];
                    if (v >= lo && v < hi)
                        vertices[v].incidence.push_back(
                            {static_cast<std::int32_t>(base + i), static_cast<std::int32_t>(c)});
                }
    }
    if (failed) throw std::bad_alloc();
    return source;
}

/// Texture coordinates of the textured new facets, appended in facet order.
template <typename Real>
void AddFacetUvs(const std::vector<std::uint32_t>& source, const Real* uv,
                 std::vector<MeshFacet>& facets, std::vector<UvCoord>& uvs) {
    if (!uv) return;
    // Assumes the facets of source are the last ones in the list, so this has to run right after
    // AddFacets, before anything else is appended.
    const std::size_t base = facets.size() - source.size();
    for (std::size_t i = 0; i < source.size(); ++i) {
        MeshFacet& f = facets[base + i];
        // Relies on the material already set by the fill step. Without a materials array every
        // facet keeps -1, and the texture coordinates are ignored.
        if (f.material >= 0) AppendFacetUvs(uvs, f, uv, source[i]);
    }
}

// Lower corner and edge lengths of the box around a soup. SoupExtent and rebuild both keep size at
// 0 or above.
struct Extent {
    double min[3];
    double size[3];
};

template <typename T>
Extent SoupExtent(std::size_t n, const T* coords) {
    // Chunks of corners on the threads, joined in order by the same strict
    // tests: the first of equal extremes wins, as in one pass.
    const std::size_t corners = 3 * n;
    const int threads =
        std::int64_t(n) >= parallelThreshold() ? std::max(1, omp_get_max_threads()) : 1;
    // The sentinels bound the result: a soup lying wholly at x = 2,000,000 gets min 1,000,000 and
    // size 1,000,000. Not-a-number fails both tests below and so leaves the extent alone.
    std::vector<T> chunkLo(3 * std::size_t(threads), T(1000000));
    std::vector<T> chunkHi(3 * std::size_t(threads), T(-1000000));
#pragma omp parallel for schedule(static) num_threads(threads)
    // The loop runs over chunks, not threads, so the outcome is the same if fewer threads are
    // granted than asked for.
    for (int chunk = 0; chunk < threads; ++chunk) {
        T* lo = &chunkLo[3 * std::size_t(chunk)];
        T* hi = &chunkHi[3 * std::size_t(chunk)];
        for (std::size_t i = corners * std::size_t(chunk) / std::size_t(threads),
                         end = corners * std::size_t(chunk + 1) / std::size_t(threads);
             i < end; ++i) {
            for (int a = 0; a < 3; ++a) {
                const T c = coords[3 * i + a];
                if (c < lo[a]) lo[a] = c;
                if (c > hi[a]) hi[a] = c;
            }
        }
    }
    T lo[3] = {T(1000000), T(1000000), T(1000000)};
    T hi[3] = {T(-1000000), T(-1000000), T(-1000000)};
    for (int chunk = 0; chunk < threads; ++chunk)
        for (int a = 0; a < 3; ++a) {
            if (chunkLo[3 * std::size_t(chunk) + a] < lo[a])
                lo[a] = chunkLo[3 * std::size_t(chunk) + a];
            if (chunkHi[3 * std::size_t(chunk) + a] > hi[a])
                hi[a] = chunkHi[3 * std::size_t(chunk) + a];
        }
    Extent e;
    for (int a = 0; a < 3; ++a) {
        e.min[a] = lo[a];
        // When no coordinate moved the sentinels, hi - lo is -2,000,000, and the clamp turns it
        // into a size of 0.
        e.size[a] = std::max(T(0), T(hi[a] - lo[a]));
    }
    return e;
}

/// Corner positions of a float soup.
struct FloatPosition {
    const float* coords;
    void operator()(std::size_t corner, float& x, float& y, float& z) const {
        x = coords[3 * corner];
        y = coords[3 * corner + 1];
        z = coords[3 * corner + 2];
    }
};

/// The 101^3 grid of buildFromSoup over the soup's extent.
FloatGrid SoupFloatGrid(std::size_t n, const float* coords) {
    // The extent is computed in float here, so its way through the double members and back to
    // float loses nothing.
    const Extent e = SoupExtent(n, coords);
    float lo[3], size[3];
    for (int a = 0; a < 3; ++a) {
        lo[a] = float(e.min[a]);
        size[a] = float(e.size[a]);
    }
    return FloatGrid(lo, size);
}

/// The grid of buildFromByteSoup: larger meshes get a finer grid, one cell up
/// to 20,000 triangles, 51 per axis above 1,000,000.
class ScaledGrid {
  public:
    ScaledGrid(std::size_t n, const float* coords) : ScaledGrid(n, SoupExtent(n, coords)) {}
    ScaledGrid(std::size_t n, const Extent& e) {
        // Integer division throughout, so n must not be 0. With n = 20,000 the result is 50 / 51 =
        // 0, one cell; with 20,001 it is 50 / 50 = 1, two cells per axis; with 1,000,000 it is 50
        // / 2 = 25; above that 50 / 1 = 50.
        const std::size_t divisions = 50 / (1000000 / n + 1);
        last_ = static_cast<std::uint32_t>(divisions);
        side_ = last_ + 1;
        for (int a = 0; a < 3; ++a) {
            lo_[a] = e.min[a];
            // With 0 divisions this yields infinity or not-a-number, but the value is not used
            // then: the lookup tests last_ > 0 before dividing.
            cell_[a] = float(e.size[a]) / float(divisions);
        }
    }
    std::uint32_t operator()(float x, float y, float z) const {
        // A coordinate at or below the minimum, or not-a-number, goes to index 0 without a
        // division. That also covers a flat axis, where the cell size is 0 and the points sit on
        // the minimum.
        const float c[3] = {x, y, z};
        std::uint32_t idx[3];
        for (int a = 0; a < 3; ++a)
            idx[a] = c[a] > lo_[a] && last_ > 0
                         ? clampCell((c[a] - lo_[a]) / double(cell_[a]), last_)
                         : 0;
        // Flattened with x slowest and z fastest. With 26 cells per axis, cell (1, 2, 3) becomes
        // (1 * 26 + 2) * 26 + 3 = 731.
        return (idx[0] * side_ + idx[1]) * side_ + idx[2];
    }

  private:
    double lo_[3];
    float cell_[3];
    std::uint32_t last_, side_;
};

}  // namespace

MeshFacet makeFacet(std::int32_t a, std::int32_t b, std::int32_t c) {
    MeshFacet f;
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
    return f;
}

std::size_t MeshModel::liveFacetCount() const {
    std::size_t n = 0;
    for (const MeshFacet& f : facets) n += f.deleted ? 0 : 1;
    return n;
}

void MeshModel::buildFromSoup(std::size_t n, const float* coords, const float* colours,
                              const float* uv, const int* materials) {
    // Clearing comes before the input test, so empty or null input leaves a mesh without facets,
    // vertices and texture coordinates. shells holds facet indices and is not touched here, so
    // splitShells must run again before shells is used.
    facets.clear();
    vertices.clear();
    uvs.clear();
    if (n == 0 || coords == nullptr) return;

    // Corners with identical coordinates get the same cell as well as the same key, so the grid
    // cannot keep them apart.
    const std::vector<std::int32_t> ids =
        WeldCorners(n, FloatPosition{coords}, SoupFloatGrid(n, coords), BitKey, vertices);
    const std::vector<std::uint32_t> source =
        AddFacets(ids, false, facets, vertices, [&](MeshFacet& f, std::size_t t) {
            // Runs on several threads, each on its own facet. Texture coordinates are left to
            // AddFacetUvs because they append to one shared list.
            if (colours) SetFacetColours(f, colours, t);
            if (materials) f.material = LowInt16(materials[t]);
        });
    AddFacetUvs(source, uv, facets, uvs);
}

void MeshModel::buildFromByteSoup(std::size_t n, const float* coords, const std::uint8_t* colours,
                                  const float* uv, const int* materials) {
    facets.clear();
    vertices.clear();
    uvs.clear();
    if (n == 0 || coords == nullptr) return;

    // Differs from buildFromSoup in the grid alone: position and key are the same, and vertices
    // are again numbered by first appearance.
    const std::vector<std::int32_t> ids =
        WeldCorners(n, FloatPosition{coords}, ScaledGrid(n, coords), BitKey, vertices);
    const std::vector<std::uint32_t> source =
        AddFacets(ids, false, facets, vertices, [&](MeshFacet& f, std::size_t t) {
            // The bytes are stored as given, without the scaling and truncation that float colours
            // go through.
            if (colours) std::memcpy(f.rgb, colours + 9 * t, 9);
            if (materials) f.material = LowInt16(materials[t]);
        });
    AddFacetUvs(source, uv, facets, uvs);
}

void MeshModel::buildFromDoubleSoup(std::size_t n, const double* coords, const double* colours,
                                    const double* uv, const int* materials) {
    facets.clear();
    vertices.clear();
    uvs.clear();
    if (n == 0 || coords == nullptr) return;

    const Extent e = SoupExtent(n, coords);
    double cell[3];
    // Ten divisions need eleven indices, because the maximum itself gives a quotient of 10. On an
    // axis from 0 to 20 the cell size is 2, and x = 20 gives 20 / 2 = 10; hence the factor 11
    // below.
    for (int a = 0; a < 3; ++a) cell[a] = e.size[a] / 10.0;
    const auto cellOf = [&](float x, float y, float z) {
        // These are the positions already rounded to float, while the extent comes from the
        // doubles, so a corner can lie slightly outside the extent. The index therefore goes
        // through clampCell.
        const double c[3] = {x, y, z};
        std::uint32_t idx[3];
        for (int a = 0; a < 3; ++a) idx[a] = clampCell((c[a] - e.min[a]) / cell[a], 10);
        return (idx[0] * 11 + idx[1]) * 11 + idx[2];
    };
    // Corners are narrowed to float before cell and key are computed, so two doubles that round to
    // the same float weld together.
    const auto position = [&](std::size_t corner, float& x, float& y, float& z) {
        x = float(coords[3 * corner]);
        y = float(coords[3 * corner + 1]);
        z = float(coords[3 * corner + 2]);
    };
    const std::vector<std::int32_t> ids = WeldCorners(n, position, cellOf, ScaledKey, vertices);
    // With keepAll set, source[i] equals i and facet i is soup triangle i. A facet may then name
    // one vertex twice, which later code has to tolerate.
    const std::vector<std::uint32_t> source =
        AddFacets(ids, true, facets, vertices, [&](MeshFacet& f, std::size_t t) {
            if (materials) f.material = LowInt16(materials[t]);
            if (colours) SetFacetColours(f, colours, t);
        });
    AddFacetUvs(source, uv, facets, uvs);
}

void MeshModel::rebuild() {
    // The live facets in order: each chunk of facets writes its own run.
    const std::size_t total = facets.size();
    const int threads =
        total >= std::size_t(parallelThreshold()) ? std::max(1, omp_get_max_threads()) : 1;
    // Chunk c first stores its count in start[c + 1]; the running sum then turns counts into
    // offsets. Counts 3, 0, 5 become 0, 3, 3, 8, and the last entry is the total.
    std::vector<std::size_t> start(std::size_t(threads) + 1, 0);
    const auto chunkBegin = [&](std::size_t chunk) { return total * chunk / std::size_t(threads); };
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int chunk = 0; chunk < threads; ++chunk) {
        std::size_t live = 0;
        for (std::size_t i = chunkBegin(chunk), e = chunkBegin(chunk + 1); i < e; ++i)
            live += facets[i].deleted ? 0 : 1;
        start[std::size_t(chunk) + 1] = live;
    }
    for (int chunk = 0; chunk < threads; ++chunk) start[chunk + 1] += start[chunk];
    const std::size_t live = start[std::size_t(threads)];
    // Nothing has been changed up to here, so a mesh without live facets keeps its deleted facets
    // and its vertices as they are.
    if (live == 0) return;
    if (3 * live >= std::size_t(INT32_MAX)) throw std::bad_alloc();
    std::vector<std::int32_t> liveFacet;
    resizeLarge(liveFacet, live);
    // Extent of the live corners, as the soup of the live facets has it.
    std::vector<float> chunkLo(3 * std::size_t(threads), 1000000.0f);
    std::vector<float> chunkHi(3 * std::size_t(threads), -1000000.0f);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int chunk = 0; chunk < threads; ++chunk) {
        // Writing starts at the offset counted for this chunk. Both loops must use the same chunk
        // bounds and the same deleted test, or the runs would overlap or leave gaps.
        std::size_t t = start[chunk];
        float* lo = &chunkLo[3 * std::size_t(chunk)];
        float* hi = &chunkHi[3 * std::size_t(chunk)];
        for (std::size_t i = chunkBegin(chunk), e = chunkBegin(chunk + 1); i < e; ++i) {
            const MeshFacet& f = facets[i];
            if (f.deleted) continue;
            liveFacet[t++] = static_cast<std::int32_t>(i);
            for (int c = 0; c < 3; ++c) {
                const MeshVertex& v = vertices[f.v[c]];
                const float p[3] = {v.x, v.y, v.z};
                for (int a = 0; a < 3; ++a) {
                    if (p[a] < lo[a]) lo[a] = p[a];
                    if (p[a] > hi[a]) hi[a] = p[a];
                }
            }
        }
    }
    Extent e;
    for (int a = 0; a < 3; ++a) {
        float lo = 1000000.0f, hi = -1000000.0f;
        for (int chunk = 0; chunk < threads; ++chunk) {
            lo = std::min(lo, chunkLo[3 * std::size_t(chunk) + a]);
            hi = std::max(hi, chunkHi[3 * std::size_t(chunk) + a]);
        }
        e.min[a] = lo;
        e.size[a] = std::max(0.0f, hi - lo);
    }
    // The used vertices in order of their first live corner. Corners of one
    // vertex share position, cell and key, so welding the used vertices in
    // that order welds the live corners as a soup would, with the same
    // numbering by first corner.
    std::vector<std::int32_t> rank;
    // Maps an old vertex to its place in used; -1 marks a vertex that no live facet names, and
    // such vertices are dropped.
    resizeLarge(rank, vertices.size());
    std::fill(rank.begin(), rank.end(), -1);
    std::vector<std::int32_t> used;
    reserveLarge(used, std::min(vertices.size(), 3 * live));
    for (std::size_t t = 0; t < live; ++t) {
        const MeshFacet& f = facets[liveFacet[t]];
        for (int c = 0; c < 3; ++c)
            if (rank[f.v[c]] < 0) {
                rank[f.v[c]] = static_cast<std::int32_t>(used.size());
                used.push_back(f.v[c]);
            }
    }
    // Scaled to the number of live facets, not all facets, as buildFromByteSoup would do for a
    // soup of them. live is above 0 here, which the grid needs.
    const ScaledGrid grid(live, e);
    const auto usedPosition = [&](std::size_t u, float& x, float& y, float& z) {
        const MeshVertex& v = vertices[used[u]];
        x = v.x;
        y = v.y;
        z = v.z;
    };
    const WeldResult weld = WeldPoints(used.size(), usedPosition, grid, BitKey);
    std::vector<MeshVertex> newVertices;
    resizeLarge(newVertices, weld.firstCorner.size());
    const auto added = static_cast<std::int64_t>(weld.firstCorner.size());
#pragma omp parallel for schedule(static) if (added >= parallelThreshold())
    for (std::int64_t i = 0; i < added; ++i) {
        MeshVertex& v = newVertices[std::size_t(i)];
        usedPosition(weld.firstCorner[i], v.x, v.y, v.z);
        v.index = static_cast<std::int32_t>(i);
        // The list of the vertex it comes from lends its storage.
        v.incidence = std::move(vertices[used[weld.firstCorner[i]]].incidence);
        // Empties the old entries but normally keeps the capacity. Each new vertex comes from a
        // different old one, so no two threads touch the same list. After this loop the old
        // vertices no longer have complete lists, and the steps below read just the old facets and
        // texture coordinates.
        v.incidence.clear();
    }
    std::vector<std::int32_t> ids;
    resizeLarge(ids, 3 * live);
    const auto liveCount = static_cast<std::int64_t>(live);
#pragma omp parallel for schedule(static) if (liveCount >= parallelThreshold())
    for (std::int64_t t = 0; t < liveCount; ++t) {
        const MeshFacet& f = facets[liveFacet[t]];
        // Two lookups in a row: rank takes the old vertex to its place in used, and weld.ids takes
        // that place to the new vertex. Two old vertices at one position thus end in the same new
        // one.
        for (int c = 0; c < 3; ++c) ids[3 * t + c] = weld.ids[rank[f.v[c]]];
    }
    std::vector<MeshFacet> newFacets;
    // Welding can join corners that were separate vertices before, so some live facets may be
    // dropped here. New facet i therefore comes from old facet liveFacet[source[i]], not
    // liveFacet[i].
    const std::vector<std::uint32_t> source =
        AddFacets(ids, false, newFacets, newVertices, [&](MeshFacet& f, std::size_t t) {
            const MeshFacet& old = facets[liveFacet[t]];
            std::memcpy(f.rgb, old.rgb, 9);
            f.material = old.material;
        });
    // Texture coordinates pass through float, as the soup carries them.
    std::vector<UvCoord> newUvs;
    for (std::size_t i = 0; i < source.size(); ++i) {
        MeshFacet& f = newFacets[i];
        if (f.material < 0) continue;
        const MeshFacet& old = facets[liveFacet[source[i]]];
        for (int c = 0; c < 3; ++c) {
            UvCoord uv;
            // A textured facet with a missing or out-of-range index gets the coordinate (0, 0), so
            // each textured facet still ends up with three entries of its own.
            if (old.uv[c] >= 0 && std::size_t(old.uv[c]) < uvs.size()) {
                uv.u = float(uvs[old.uv[c]].u);
                uv.v = float(uvs[old.uv[c]].v);
            }
            uv.index = static_cast<std::int32_t>(newUvs.size());
            f.uv[c] = uv.index;
            newUvs.push_back(uv);
        }
    }
    // The old arrays are replaced last because the steps above read them. Facet indices change
    // here, so shells made earlier no longer fit until splitShells runs again.
    facets = std::move(newFacets);
    vertices = std::move(newVertices);
    uvs = std::move(newUvs);
}

namespace {

/// The root of x: the smallest facet of its group so far.
std::int32_t FindRoot(std::vector<std::int32_t>& parent, std::int32_t x) {
    // Links lead from a larger index to a smaller one, so the walk moves strictly downwards and
    // must end. The loads are atomic because other threads may be linking roots meanwhile.
    for (;;) {
        const std::int32_t p = std::atomic_ref<std::int32_t>(parent[x]).load();
        if (p == x) return x;
        x = p;
    }
}

/// Joins the groups of a and b under the smaller root; safe on any thread.
void Unite(std::vector<std::int32_t>& parent, std::int32_t a, std::int32_t b) {
    for (;;) {
        std::int32_t ra = FindRoot(parent, a), rb = FindRoot(parent, b);
        if (ra == rb) return;
        // Afterwards ra is the larger root and gets linked under rb, which keeps the smallest
        // facet of a group as its root whatever order the threads work in.
        if (ra < rb) std::swap(ra, rb);
        // The link is made just when ra is still its own parent. If another thread linked ra
        // first, overwriting it would lose that union, so the loop looks up both roots again. For
        // example, joining 5 and 9 sets parent[9] = 5; joining 2 and 9 then sets parent[5] = 2.
        std::int32_t expected = ra;
        if (std::atomic_ref<std::int32_t>(parent[ra]).compare_exchange_strong(expected, rb)) return;
    }
}

}  // namespace

bool incidenceMatchesFacets(const MeshModel& mesh) {
    const auto count = static_cast<std::int64_t>(mesh.vertices.size());
    const std::size_t facetCount = mesh.facets.size();
    bool matches = true;
    std::size_t entries = 0;
#pragma omp parallel for schedule(static) reduction(&& : matches) reduction(+ : entries) if (count >= parallelThreshold())
    for (std::int64_t v = 0; v < count; ++v) {
        const std::vector<FacetCorner>& list = mesh.vertices[v].incidence;
        // The total completes the proof: entries that pass the tests below name distinct corners,
        // so a sum of three per facet means no corner is missing. Deleted facets count too.
        entries += list.size();
        for (std::size_t i = 0; i < list.size(); ++i) {
            const FacetCorner& e = list[i];
            // The range tests come first so that a bad entry is rejected before it is used as an
            // index. The vertex is compared by its place in the list, not by its index field.
            if (e.facet < 0 || std::size_t(e.facet) >= facetCount || e.corner < 0 || e.corner > 2 ||
                mesh.facets[e.facet].v[e.corner] != v)
                matches = false;
            else if (i > 0 && (list[i - 1].facet > e.facet ||
                               (list[i - 1].facet == e.facet && list[i - 1].corner >= e.corner)))
                matches = false;
        }
    }
    return matches && entries == 3 * facetCount;
}

void MeshModel::splitShells() {
    // The union below looks at each pair from its smaller facet alone, which is enough just when
    // both facets appear in the lists. Otherwise the walk does the work.
    if (!incidenceMatchesFacets(*this)) {
        splitShellsByWalk();
        return;
    }
    // With complete, exact incidence lists two facets are neighbours from
    // either side, so the pieces are the groups of a union of neighbours:
    // each group's root is its smallest facet, which orders the shells as
    // the walk from the smallest unvisited facet does.
    shells.clear();
    const std::size_t count = facets.size();
    const auto total = static_cast<std::int64_t>(count);
    std::vector<std::int32_t> parent;
    resizeLarge(parent, count);
#pragma omp parallel for schedule(static) if (total >= parallelThreshold())
    // Every facet starts as its own root, including deleted ones, which are never joined to
    // anything.
    for (std::int64_t f = 0; f < total; ++f) parent[f] = static_cast<std::int32_t>(f);
#pragma omp parallel for schedule(dynamic, 4096) if (total >= parallelThreshold())
    for (std::int64_t fi = 0; fi < total; ++fi) {
        const MeshFacet& facet = facets[fi];
        if (facet.deleted) continue;
        const auto f = static_cast<std::int32_t>(fi);
        for (int k = 0; k < 3; ++k) {
            // Edge k runs from v[k] to w. Any facet on that edge also uses v[k], so searching that
            // one incidence list finds all neighbours across it.
            const std::int32_t w = facet.v[(k + 1) % 3];
            for (const FacetCorner& inc : vertices[facet.v[k]].incidence) {
                // Taking larger facets alone handles each pair once and also skips the facet
                // itself.
                if (inc.facet <= f || facets[inc.facet].deleted) continue;
                const MeshFacet& other = facets[inc.facet];
                // w may follow or precede the shared vertex, so neighbours with opposite or equal
                // edge direction both join. An edge with more than two facets joins them all.
                if (other.v[(inc.corner + 2) % 3] == w || other.v[(inc.corner + 1) % 3] == w)
                    Unite(parent, f, inc.facet);
            }
        }
    }
    // Shell of every root, in root order; facets join in ascending order.
    std::vector<std::int32_t> shellOf;
    resizeLarge(shellOf, count);
    std::vector<std::size_t> sizes;
    for (std::size_t f = 0; f < count; ++f) {
        if (facets[f].deleted) continue;
        // A root is the smallest facet of its group and is live, since just live facets were
        // joined. Its shell number is therefore set before any other member asks for it. If 0
        // joins 3, 1 joins 4 and 2 is deleted, the shells are {0, 3} and {1, 4}.
        const std::int32_t root = FindRoot(parent, static_cast<std::int32_t>(f));
        if (std::size_t(root) == f) {
            shellOf[f] = static_cast<std::int32_t>(sizes.size());
            sizes.push_back(0);
        } else {
            shellOf[f] = shellOf[root];
        }
        ++sizes[shellOf[f]];
    }
    shells.resize(sizes.size());
    for (std::size_t s = 0; s < sizes.size(); ++s) reserveLarge(shells[s], sizes[s]);
    for (std::size_t f = 0; f < count; ++f)
        if (!facets[f].deleted) shells[shellOf[f]].push_back(static_cast<std::int32_t>(f));
}

void MeshModel::splitShellsByWalk() {
    shells.clear();
    // Deleted facets are marked as visited from the start, so they neither begin a shell nor get
    // reached as neighbours.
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
                        // Marked when pushed, not when popped, so a facet reachable over several
                        // edges enters the stack and the shell once.
                        visited[inc.facet] = 1;
                        stack.push_back(inc.facet);
                    }
                }
            }
        }
        // The stack yields facets in walk order, while a Shell must list them in ascending order.
        std::sort(shell.begin(), shell.end());
        shells.push_back(std::move(shell));
    }
}

// Uses the same positions, grids and key as the two float builders, so the ids match theirs. With
// scaledGrid set, n must be above 0.
WeldResult weldFloatSoup(std::size_t n, const float* coords, bool scaledGrid) {
    const FloatPosition position{coords};
    return scaledGrid ? WeldSoup(n, position, ScaledGrid(n, coords), BitKey)
                      : WeldSoup(n, position, SoupFloatGrid(n, coords), BitKey);
}

std::size_t weldedPositions(std::size_t n, const float* coords, bool scaledGrid, float* out) {
    if (n == 0 || coords == nullptr) return 0;
    const WeldResult weld = weldFloatSoup(n, coords, scaledGrid);
    const std::int32_t* ids = weld.ids.data();
    const std::uint32_t* first = weld.firstCorner.data();
    // Kept triangles are counted per chunk, then each chunk writes its own run.
    const auto triangles = static_cast<std::int64_t>(n);
    const int threads = triangles >= parallelThreshold() ? std::max(1, omp_get_max_threads()) : 1;
    std::vector<std::size_t> start(std::size_t(threads) + 1, 0);
#pragma omp parallel num_threads(threads)
    {
        const std::size_t team = std::size_t(omp_get_num_threads());
        const std::size_t t = std::size_t(omp_get_thread_num());
        // The team can be smaller than the number of chunks, so each thread takes every team-th
        // one: with 8 chunks and 3 threads, thread 1 does 1, 4 and 7.
        for (std::size_t chunk = t; chunk < std::size_t(threads); chunk += team) {
            std::size_t kept = 0;
            for (std::size_t i = n * chunk / threads, e = n * (chunk + 1) / threads; i < e; ++i)
                kept += Distinct(&ids[3 * i]);
            start[chunk + 1] = kept;
        }
#pragma omp barrier
#pragma omp single
        // One thread sums the counts into offsets. The barrier before it makes sure all counts are
        // in, and the implicit barrier at the end of the single block keeps every thread from
        // writing before the offsets are ready.
        for (std::size_t chunk = 0; chunk < std::size_t(threads); ++chunk)
            start[chunk + 1] += start[chunk];
        for (std::size_t chunk = t; chunk < std::size_t(threads); chunk += team) {
            // Each kept triangle takes 9 floats, so the chunks write to separate runs of out, and
            // the output keeps soup order.
            float* to = out + 9 * start[chunk];
            for (std::size_t i = n * chunk / threads, e = n * (chunk + 1) / threads; i < e; ++i) {
                if (!Distinct(&ids[3 * i])) continue;
                for (int c = 0; c < 3; ++c, to += 3) {
                    // Reads the first corner that welded to this vertex, which is the position
                    // WeldCorners stores, instead of the triangle's own corner.
                    const float* from = coords + 3 * std::size_t(first[ids[3 * i + c]]);
                    to[0] = from[0];
                    to[1] = from[1];
                    to[2] = from[2];
                }
            }
        }
    }
    return start[std::size_t(threads)];
}

}  // namespace jovmesh
