// rebuild renumbers the used vertices by a weld of the vertices; it replaced
// a second weld of the live facets as a soup. Both must give the same mesh,
// bit for bit, for every thread count. The repair passes give the same mesh
// on one thread below the team's threshold and on the team above it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "MeshModel.h"
#include "ParallelLoops.h"
#include "ThreadTeam.h"
#include "testing/MeshFixtures.h"

namespace jovmesh {
namespace {

using jov::testing::Soup;

/// The rebuild as it was: the live facets exported as a soup and welded again.
void ReferenceRebuild(MeshModel& mesh) {
    std::vector<float> coords, uv;
    std::vector<std::uint8_t> colours;
    std::vector<int> materials;
    std::size_t live = 0;
    for (const MeshFacet& f : mesh.facets) {
        if (f.deleted) continue;
        for (int c = 0; c < 3; ++c) {
            const MeshVertex& v = mesh.vertices[f.v[c]];
            coords.insert(coords.end(), {v.x, v.y, v.z});
            if (f.material >= 0 && f.uv[c] >= 0 && std::size_t(f.uv[c]) < mesh.uvs.size())
                uv.insert(uv.end(), {float(mesh.uvs[f.uv[c]].u), float(mesh.uvs[f.uv[c]].v)});
            else
                uv.insert(uv.end(), {0.0f, 0.0f});
        }
        colours.insert(colours.end(), f.rgb, f.rgb + 9);
        materials.push_back(f.material);
        ++live;
    }
    if (live == 0) return;
    mesh.buildFromByteSoup(live, coords.data(), colours.data(), uv.data(), materials.data());
}

std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

void ExpectSameMesh(const MeshModel& a, const MeshModel& b) {
    ASSERT_EQ(a.facets.size(), b.facets.size());
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    ASSERT_EQ(a.uvs.size(), b.uvs.size());
    for (std::size_t i = 0; i < a.facets.size(); ++i) {
        const MeshFacet &f = a.facets[i], &g = b.facets[i];
        ASSERT_EQ(std::memcmp(f.rgb, g.rgb, 9), 0) << i;
        ASSERT_EQ(f.deleted, g.deleted) << i;
        ASSERT_EQ(f.material, g.material) << i;
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(f.v[c], g.v[c]) << i;
            ASSERT_EQ(f.uv[c], g.uv[c]) << i;
        }
    }
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
        const MeshVertex &v = a.vertices[i], &w = b.vertices[i];
        ASSERT_EQ(Bits(v.x), Bits(w.x)) << i;
        ASSERT_EQ(Bits(v.y), Bits(w.y)) << i;
        ASSERT_EQ(Bits(v.z), Bits(w.z)) << i;
        ASSERT_EQ(v.index, w.index) << i;
        ASSERT_EQ(v.incidence.size(), w.incidence.size()) << i;
        for (std::size_t k = 0; k < v.incidence.size(); ++k) {
            ASSERT_EQ(v.incidence[k].facet, w.incidence[k].facet) << i;
            ASSERT_EQ(v.incidence[k].corner, w.incidence[k].corner) << i;
        }
    }
    for (std::size_t i = 0; i < a.uvs.size(); ++i) {
        ASSERT_EQ(a.uvs[i].u, b.uvs[i].u) << i;
        ASSERT_EQ(a.uvs[i].v, b.uvs[i].v) << i;
        ASSERT_EQ(a.uvs[i].index, b.uvs[i].index) << i;
    }
}

/// Rebuilds copies of mesh both ways with 1 and 8 threads (small meshes on
/// the team too) and compares them.
void ExpectSameRebuild(const MeshModel& mesh) {
    MeshModel reference = mesh;
    ReferenceRebuild(reference);
    const std::int64_t threshold = parallelThreshold();
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        const test::ThreadTeam team(threads, threads > 1 ? 100 : threshold);
        MeshModel rebuilt = mesh;
        rebuilt.rebuild();
        ExpectSameMesh(rebuilt, reference);
    }
}

/// Pieces with holes, flips, duplicates, a reversed copy and a fin on one edge.
Soup DamagedPieces() {
    Soup soup = jov::testing::Sphere(20, 40, 21);
    Soup box = jov::testing::SubdividedBox(30, 20, 10, 6);
    box.Transform(0.3f, 0.2f, 0.1f, 50, 0, 0);
    soup.Append(box);
    Soup torus = jov::testing::Torus(15, 4, 24, 12);
    torus.Transform(0, 0, 0, 0, 60, 0);
    soup.Append(torus);
    for (std::size_t t = 0; t < soup.TriangleCount(); t += 13)
        std::swap_ranges(&soup.corners[9 * t], &soup.corners[9 * t + 3], &soup.corners[9 * t + 3]);
    const std::size_t n = soup.TriangleCount();
    for (std::size_t t = 5; t < n; t += 37)  // duplicates
        soup.corners.insert(soup.corners.end(), soup.corners.begin() + 9 * t,
                            soup.corners.begin() + 9 * t + 9);
    Soup reversed = jov::testing::Tetrahedron(5);
    reversed.Transform(0, 0, 0, -40, 0, 0);
    soup.Append(reversed);
    for (std::size_t t = 0; t < reversed.TriangleCount(); ++t)
        std::swap_ranges(&reversed.corners[9 * t], &reversed.corners[9 * t + 3],
                         &reversed.corners[9 * t + 3]);
    soup.Append(reversed);
    const float a[3] = {-40, 0, 0}, b[3] = {-40, 0, 10}, c[3] = {-30, 5, 5};
    soup.AddTriangle(a, b, c);  // fin
    return soup;
}

/// Colours, materials and texture coordinates on part of the facets, and
/// every k-th facet deleted.
void Decorate(MeshModel& mesh, std::size_t k) {
    for (std::size_t i = 0; i < mesh.facets.size(); ++i) {
        MeshFacet& f = mesh.facets[i];
        for (int c = 0; c < 9; ++c) f.rgb[c] = std::uint8_t(i * 7 + c);
        if (i % 3 == 0) {
            f.material = std::int16_t(i % 5);
            for (int c = 0; c < 3; ++c) {
                // Some outside the list: the rebuild gives them (0, 0).
                f.uv[c] = i % 17 == 0 ? 1 << 30 : std::int32_t(mesh.uvs.size());
                mesh.uvs.push_back({0.1 * double(i) + 1e-9, 1.0 / (1.0 + double(c)), f.uv[c]});
            }
        }
        if (k > 0 && i % k == 1) f.deleted = 1;
    }
}

TEST(RebuildSameness, DamagedPiecesFromEveryBuilder) {
    const Soup soup = DamagedPieces();
    const std::size_t n = soup.TriangleCount();
    std::vector<double> doubles(soup.corners.begin(), soup.corners.end());
    for (std::size_t deletedEvery : {0, 2, 7}) {
        SCOPED_TRACE(deletedEvery);
        MeshModel fromFloat, fromBytes, fromDouble;
        fromFloat.buildFromSoup(n, soup.corners.data(), nullptr, nullptr, nullptr);
        fromBytes.buildFromByteSoup(n, soup.corners.data(), nullptr, nullptr, nullptr);
        // Keeps degenerate triangles, and welds by a coarser key than rebuild.
        fromDouble.buildFromDoubleSoup(n, doubles.data(), nullptr, nullptr, nullptr);
        for (MeshModel* mesh : {&fromFloat, &fromBytes, &fromDouble}) {
            Decorate(*mesh, deletedEvery);
            ExpectSameRebuild(*mesh);
        }
    }
}

/// The soup built and taken through the repair passes that come before rebuild.
MeshModel AfterRepairPasses(const Soup& soup) {
    MeshModel mesh;
    mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
    mesh.splitShells();
    mesh.removeDuplicateFacets();
    mesh.orientShells();
    mesh.fillHoles();
    return mesh;
}

TEST(RebuildSameness, AfterTheRepairPasses) {
    ExpectSameRebuild(AfterRepairPasses(DamagedPieces()));
}

TEST(RebuildSameness, CoincidentVerticesSignedZerosNotANumberAndUnusedVertices) {
    MeshModel mesh;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float points[][3] = {{0, 0, 0}, {1, 0, 0},   {0, 1, 0},     {0, 0, 0},     {-0.0f, 0, 0},
                               {0, 0, 1}, {nan, 0, 0}, {nan, 0, 0},   {5, 5, 5},     {1, 1, -0.0f},
                               {1, 1, 0}, {2, 2, 2},   {1e30f, 0, 0}, {-1e30f, 0, 0}};
    for (const auto& p : points) {
        MeshVertex v;
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        v.index = std::int32_t(mesh.vertices.size());
        mesh.vertices.push_back(v);
    }
    // Vertices 0, 3 and 4 coincide (4 with a negative zero), as do 6 and 7;
    // 8 is unused; facet 5 repeats a vertex.
    const std::int32_t faces[][3] = {{11, 1, 2}, {3, 2, 5},  {4, 1, 5},   {6, 1, 2}, {7, 2, 5},
                                     {0, 0, 1},  {9, 10, 5}, {12, 13, 2}, {0, 1, 2}, {3, 1, 2}};
    for (const auto& f : faces) {
        mesh.facets.push_back(makeFacet(f[0], f[1], f[2]));
        for (int c = 0; c < 3; ++c)
            mesh.vertices[f[c]].incidence.push_back(
                {std::int32_t(mesh.facets.size() - 1), std::int32_t(c)});
    }
    Decorate(mesh, 0);
    ExpectSameRebuild(mesh);
    mesh.facets[0].deleted = 1;
    ExpectSameRebuild(mesh);
}

TEST(RebuildSameness, LargeSphereWithDeletedFacets) {
    Soup soup = jov::testing::Sphere(50, 500, 301);
    MeshModel mesh;
    mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
    for (std::size_t i = 0; i < mesh.facets.size(); i += 11) mesh.facets[i].deleted = 1;
    ExpectSameRebuild(mesh);
}

/// A sphere with holes and fins on edges next to the holes and elsewhere,
/// before and after the sphere's facets, facing either way: edges used three
/// times whose last use decides the boundary's direction.
Soup SphereWithHolesAndFins() {
    const Soup sphere = jov::testing::Sphere(20, 40, 21);
    Soup body, fins;
    for (std::size_t t = 0; t < sphere.TriangleCount(); ++t) {
        const float* p = &sphere.corners[9 * t];
        if (t % 50 == 7) continue;  // hole
        body.AddTriangle(p, p + 3, p + 6);
        if (t % 50 == 6 || t % 50 == 8 || t % 97 == 0) {
            const float apex[3] = {p[0] * 1.3f, p[1] * 1.3f + 1.0f, p[2] * 1.3f};
            if (t % 2 == 0)
                fins.AddTriangle(p, p + 3, apex);
            else
                fins.AddTriangle(p + 3, p, apex);
        }
    }
    Soup soup;
    const std::size_t half = fins.corners.size() / 18 * 9;
    soup.corners.assign(fins.corners.begin(), fins.corners.begin() + half);
    soup.Append(body);
    soup.corners.insert(soup.corners.end(), fins.corners.begin() + half, fins.corners.end());
    return soup;
}

MeshModel Repaired(const Soup& soup, int threads, std::int64_t threshold) {
    const test::ThreadTeam team(threads, threshold);
    MeshModel mesh = AfterRepairPasses(soup);
    mesh.rebuild();
    return mesh;
}

TEST(RepairPathsSameness, HolesAndFinsOnOneThreadAndOnTheTeam) {
    for (const Soup& soup : {SphereWithHolesAndFins(), DamagedPieces()}) {
        const MeshModel reference = Repaired(soup, 1, std::int64_t(1) << 40);
        for (int threads : {1, 8}) {
            SCOPED_TRACE(threads);
            ExpectSameMesh(Repaired(soup, threads, 100), reference);
        }
    }
}

}  // namespace
}  // namespace jovmesh
