// The parallel weld and build against the sequential forms they replaced:
// one hash table filled corner by corner, facets and incidence appended in
// soup order. Results must agree exactly, for every thread count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "CornerWeld.h"
#include "MeshModel.h"
#include "ParallelLoops.h"
#include "ResultArrays.h"
#include "ThreadTeam.h"
#include "testing/MeshFixtures.h"

namespace jovmesh {
namespace {

using jov::testing::Soup;

/// The sequential table: (cell, key) -> first vertex index.
class ReferenceTable {
  public:
    // The capacity is a power of two so that a mask can stand in for the modulo. It is at least 64
    // and at least twice the expected number: 16 gives 64, 100 gives 256. A value of -1 marks a
    // free slot, so cells and keys may take any bit pattern.
    explicit ReferenceTable(std::size_t expected) {
        std::size_t capacity = 64;
        while (capacity < expected * 2) capacity <<= 1;
        slots_.assign(capacity, Slot{0, 0, -1});
    }
    // Returns the index stored for this pair, or stores the candidate and returns it. Callers tell
    // a new entry by the result being equal to the candidate, so the candidate must be a number
    // not yet in the table, and not negative, as negative values mean a free slot.
    std::int32_t FindOrInsert(std::uint32_t cell, std::uint64_t key, std::int32_t candidate) {
        // Growth comes before the mask and the start slot are worked out, since both depend on the
        // size. It keeps at least half of the slots free, so the probe below always meets a free
        // one and ends. With 64 slots, the call that finds 32 in use grows the table.
        if ((used_ + 1) * 2 > slots_.size()) Grow();
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = weldHash(cell, key) & mask;
        while (slots_[i].value >= 0) {
            // Equal keys in different cells are different vertices, so both parts must match.
            if (slots_[i].key == key && slots_[i].cell == cell) return slots_[i].value;
            i = (i + 1) & mask;
        }
        slots_[i] = Slot{key, cell, candidate};
        ++used_;
        return candidate;
    }

  private:
    struct Slot {
        std::uint64_t key;
        std::uint32_t cell;
        std::int32_t value;
    };
    // Entries must be placed anew because the wider mask changes their start slots. They are known
    // to be distinct, so the probe looks for a free slot without comparing keys, and used_ stays
    // as it is.
    void Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        slots_.assign(old.size() * 2, Slot{0, 0, -1});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& s : old) {
            if (s.value < 0) continue;
            std::size_t i = weldHash(s.cell, s.key) & mask;
            while (slots_[i].value >= 0) i = (i + 1) & mask;
            slots_[i] = s;
        }
    }
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// Comparing bit patterns lets a NaN match itself and tells -0 from 0.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

/// The sequential buildFromSoup (positions only) as it was.
MeshModel ReferenceBuild(const Soup& soup) {
    MeshModel mesh;
    const std::size_t n = soup.TriangleCount();
    const float* coords = soup.corners.data();
    // The bounds start at one million, not at infinity. A NaN fails both comparisons below and
    // leaves them unchanged.
    float lo[3] = {1000000, 1000000, 1000000}, hi[3] = {-1000000, -1000000, -1000000};
    for (std::size_t i = 0; i < 3 * n; ++i)
        for (int a = 0; a < 3; ++a) {
            if (coords[3 * i + a] < lo[a]) lo[a] = coords[3 * i + a];
            if (coords[3 * i + a] > hi[a]) hi[a] = coords[3 * i + a];
        }
    float cell[3];
    // Divides the extent of each axis into 100 steps. With no corners hi stays below lo, and max
    // turns the negative extent into 0.
    for (int a = 0; a < 3; ++a) cell[a] = std::max(0.0f, hi[a] - lo[a]) / 100.0f;
    // The negated test also sends NaN to 0, which matters because converting NaN to an integer is
    // undefined. An infinite coordinate gets here that way: its axis has an infinite cell size,
    // and infinity divided by infinity is NaN.
    const auto clampCell = [](float q) -> std::uint32_t {
        if (!(q > 0)) return 0;
        if (q >= 100) return 100;
        return std::uint32_t(q);
    };
    ReferenceTable table(n / 2 + 16);
    std::vector<std::int32_t> ids(3 * n);
    for (std::size_t corner = 0; corner < 3 * n; ++corner) {
        const float* p = coords + 3 * corner;
        std::uint32_t idx[3];
        // A corner at the lower bound skips the division, so an axis without extent does not
        // compute 0 / 0. A NaN coordinate fails the comparison as well and lands in cell 0.
        for (int a = 0; a < 3; ++a) idx[a] = p[a] > lo[a] ? clampCell((p[a] - lo[a]) / cell[a]) : 0;
        // The topmost coordinate can reach index 100, so an axis has 101 indices, hence the
        // factor. Indices 1, 2, 3 give (1 * 101 + 2) * 101 + 3 = 10406.
        const std::uint32_t c = (idx[0] * 101 + idx[1]) * 101 + idx[2];
        // The sum fits in 64 bits but is not unique to a point. Two different points with equal
        // sums in one cell become one vertex, with the coordinates of the one that came first.
        const std::uint64_t key = std::uint64_t(Bits(p[2])) * 118081u +
                                  std::uint64_t(Bits(p[1])) * 110881u +
                                  std::uint64_t(Bits(p[0])) * 108881u;
        // The candidate is the next free vertex number, so vertices are numbered without gaps in
        // the order of their first corner.
        const auto candidate = static_cast<std::int32_t>(mesh.vertices.size());
        ids[corner] = table.FindOrInsert(c, key, candidate);
        if (ids[corner] == candidate) {
            MeshVertex v;
            v.x = p[0];
            v.y = p[1];
            v.z = p[2];
            v.index = candidate;
            mesh.vertices.push_back(v);
        }
    }
    for (std::size_t t = 0; t < n; ++t) {
        const std::int32_t* id = &ids[3 * t];
        // A triangle with two equal ids yields no facet and takes no facet number, but its
        // vertices stay in the mesh, possibly with empty incidence.
        if (id[0] == id[1] || id[1] == id[2] || id[0] == id[2]) continue;
        mesh.facets.push_back(makeFacet(id[0], id[1], id[2]));
        const auto f = static_cast<std::int32_t>(mesh.facets.size() - 1);
        // Incidence grows in facet order, and ExpectSameMesh compares that order too.
        for (int c = 0; c < 3; ++c) mesh.vertices[id[c]].incidence.push_back({f, c});
    }
    return mesh;
}

// The sizes are asserted first because the loops index both meshes by the size of the first.
// Coordinates go through Bits so that NaN vertices can match.
void ExpectSameMesh(const MeshModel& a, const MeshModel& b) {
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.facets.size(), b.facets.size());
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        const MeshVertex& u = a.vertices[i];
        const MeshVertex& v = b.vertices[i];
        ASSERT_EQ(Bits(u.x), Bits(v.x)) << i;
        ASSERT_EQ(Bits(u.y), Bits(v.y)) << i;
        ASSERT_EQ(Bits(u.z), Bits(v.z)) << i;
        ASSERT_EQ(u.index, v.index) << i;
        ASSERT_EQ(u.incidence.size(), v.incidence.size()) << i;
        for (std::size_t k = 0; k < u.incidence.size(); ++k) {
            ASSERT_EQ(u.incidence[k].facet, v.incidence[k].facet) << i;
            ASSERT_EQ(u.incidence[k].corner, v.incidence[k].corner) << i;
        }
    }
    for (std::size_t i = 0; i < a.facets.size(); ++i)
        ASSERT_EQ(std::memcmp(&a.facets[i], &b.facets[i], sizeof(MeshFacet)), 0) << i;
}

/// A sphere with repeated triangles (same and turned), triangles with two
/// equal corners, corners that differ only in the sign of zero, NaN and
/// infinite corners, and a key collision: (1, 0, 0) and a second point whose
/// bit patterns give the same key in the same cell.
Soup AwkwardSoup(std::size_t triangles) {
    Soup soup = jov::testing::SphereWithTriangles(20, triangles);
    const std::size_t n = soup.TriangleCount();
    // n is fixed before the loop, so the appended copies are not repeated in turn. At odd t the
    // first two corners change places, which turns the triangle over.
    for (std::size_t t = 0; t < n; t += 37) {
        std::vector<float> copy(soup.corners.begin() + 9 * t, soup.corners.begin() + 9 * t + 9);
        if (t % 2) std::swap_ranges(copy.begin(), copy.begin() + 3, copy.begin() + 3);
        soup.corners.insert(soup.corners.end(), copy.begin(), copy.end());
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // a and b are equal as floats but differ in the sign bit, so they get different keys and stay
    // two vertices. Triangle a b c therefore survives with an edge of length zero.
    const float a[3] = {0, 0, 0}, b[3] = {-0.0f, 0, 0}, c[3] = {0, 1, 0}, d[3] = {nan, 0, 0};
    const float e[3] = {inf, 1, 2}, f[3] = {1, 0, 0};
    // Equal keys: 108881 * dx + 110881 * dy = 0 with dx = 110881, dy = -108881.
    float g[3];
    // Taken as bit patterns, x goes up by 110881 and y goes down by 108881, so the weighted
    // changes cancel. The partner of g is h, the point (1, 0.5, 0).
    const std::uint32_t gx = Bits(1.0f) + 110881u, gy = Bits(0.5f) - 108881u;
    std::memcpy(&g[0], &gx, 4);
    std::memcpy(&g[1], &gy, 4);
    g[2] = 0;
    const float h[3] = {1.0f, 0.5f, 0};
    soup.AddTriangle(a, b, c);
    soup.AddTriangle(a, c, c);
    soup.AddTriangle(d, c, f);
    // The NaN corner has the same bits both times and welds with itself, so this triangle is
    // dropped for its equal ids.
    soup.AddTriangle(d, d, f);
    soup.AddTriangle(e, a, c);
    soup.AddTriangle(h, a, c);
    soup.AddTriangle(g, c, a);
    // h and g weld to one vertex, so this triangle loses its facet although its three points
    // differ.
    soup.AddTriangle(h, g, c);
    return soup;
}

class WeldSameness : public jovmesh::test::TeamSizeTest {};

TEST_P(WeldSameness, CornerWeldNumbersAsTheSequentialTable) {
    // Few distinct keys over many corners: long runs of repeats, and cells
    // that split equal keys.
    for (const std::size_t count : {std::size_t(0), std::size_t(5), std::size_t(200000)}) {
        std::vector<std::uint32_t> cells(count);
        std::vector<std::uint64_t> keys(count);
        std::uint64_t state = 12345;
        for (std::size_t c = 0; c < count; ++c) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // 50000 keys in 3 cells allow at most 150000 pairs, so 200000 corners must contain
            // repeats. The fixed start state gives the same input in every run.
            keys[c] = (state >> 33) % 50000;
            cells[c] = std::uint32_t((state >> 20) % 3);
        }
        // Starts with 64 slots, so the large case also takes the reference table through Grow many
        // times.
        ReferenceTable table(16);
        std::vector<std::int32_t> expected(count);
        std::int32_t next = 0;
        for (std::size_t c = 0; c < count; ++c) {
            expected[c] = table.FindOrInsert(cells[c], keys[c], next);
            // next advances when a pair was new, so it ends as the number of distinct pairs.
            if (expected[c] == next) ++next;
        }
        const WeldResult weld = weldCorners(cells.data(), keys.data(), count);
        EXPECT_EQ(weld.ids, expected) << count;
        ASSERT_EQ(weld.firstCorner.size(), std::size_t(next));
        // The corner named for vertex v must itself carry the number v.
        for (std::size_t v = 0; v < weld.firstCorner.size(); ++v)
            EXPECT_EQ(expected[weld.firstCorner[v]], std::int32_t(v));
    }
}

TEST_P(WeldSameness, BuildGivesTheSequentialMesh) {
    for (const std::size_t triangles : {std::size_t(2000), std::size_t(300000)}) {
        const Soup soup = AwkwardSoup(triangles);
        MeshModel built;
        built.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
        ExpectSameMesh(built, ReferenceBuild(soup));
    }
}

TEST_P(WeldSameness, WeldedPositionsAreTheExportOfTheBuiltMesh) {
    ResultArrays& r = ResultArrays::Instance();
    for (const std::size_t triangles : {std::size_t(2000), std::size_t(300000)}) {
        const Soup soup = AwkwardSoup(triangles);
        const std::size_t n = soup.TriangleCount();
        const std::vector<std::uint8_t> colours(9 * n, 255);
        for (const bool scaled : {false, true}) {
            MeshModel mesh;
            if (scaled)
                mesh.buildFromByteSoup(n, soup.corners.data(), colours.data(), nullptr, nullptr);
            else
                mesh.buildFromSoup(n, soup.corners.data(), nullptr, nullptr, nullptr);
            unsigned count = 0;
            float* out = nullptr;
            r.ExportPositions(mesh, &count, &out);
            // Copied before FreeAll, and because the second export reuses count and out.
            const std::vector<float> expected(out, out + 9u * count);
            r.FreeAll();
            r.ExportWeldedSoup(n, soup.corners.data(), scaled, &count, &out);
            ASSERT_EQ(9u * count, expected.size()) << scaled;
            EXPECT_EQ(std::memcmp(out, expected.data(), 4 * expected.size()), 0) << scaled;
            r.FreeAll();
        }
    }
}

TEST_P(WeldSameness, ShellsAreThePiecesOfTheWalk) {
    // Loose boxes, three boxes around one edge, a torus with deleted facets
    // that cut it apart, and the awkward soup.
    Soup soup = AwkwardSoup(50000);
    soup.Append(jov::testing::Torus(40, 5, 200, 100));
    for (int i = 0; i < 30; ++i)
        soup.Append(jov::testing::Box(100 + 2 * i, 0, 0, 101 + 2 * i, 1, 1));
    // The three boxes meet in the vertical edge at x = 1, y = 1. The first and second touch there
    // alone, while the third shares a whole side with each of them.
    soup.Append(jov::testing::Box(0, 0, 100, 1, 1, 101));
    soup.Append(jov::testing::Box(1, 1, 100, 2, 2, 101));
    soup.Append(jov::testing::Box(0, 1, 100, 1, 2, 101));
    MeshModel mesh;
    mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
    // Deletes every third facet within bands of 400 out of each 2800. From 60000 on, the first
    // band starts at 61600 and the first facet deleted is 61602.
    for (std::size_t f = 60000; f < mesh.facets.size(); f += 3)
        if ((f / 400) % 7 == 0) mesh.facets[f].deleted = 1;
    mesh.splitShells();
    // Copied because splitShellsByWalk is compared through the same member. The comparison covers
    // the order of the shells as well as their content.
    const std::vector<Shell> shells = mesh.shells;
    mesh.splitShellsByWalk();
    EXPECT_GT(shells.size(), 30u);
    EXPECT_EQ(shells, mesh.shells);
}

TEST_P(WeldSameness, DuplicatesGoAsFacetByFacet) {
    // Every 37th facet repeated (the awkward soup), some three times, and
    // facets deleted beforehand, first copies among them.
    Soup soup = AwkwardSoup(200000);
    soup.corners.insert(soup.corners.end(), soup.corners.begin(), soup.corners.begin() + 9 * 5000);
    MeshModel mesh;
    mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
    for (std::size_t f = 0; f < mesh.facets.size(); f += 13) mesh.facets[f].deleted = 1;
    // Copied after the deletions, so both methods start from the same flags.
    MeshModel inTurn = mesh;
    mesh.removeDuplicateFacets();
    inTurn.removeDuplicateFacetsInTurn();
    std::size_t removed = 0;
    for (std::size_t f = 0; f < mesh.facets.size(); ++f) {
        ASSERT_EQ(mesh.facets[f].deleted, inTurn.facets[f].deleted) << f;
        removed += mesh.facets[f].deleted;
    }
    // The flags set beforehand make up about a thirteenth of the facets. More than 5000 must come
    // on top, so two methods that both removed nothing could not pass.
    EXPECT_GT(removed, mesh.facets.size() / 13 + 5000);
}

INSTANTIATE_TEST_SUITE_P(Threads, WeldSameness, ::testing::Values(1, 8));

}  // namespace
}  // namespace jovmesh
