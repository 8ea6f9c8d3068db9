// Fingerprints of what import and repair hand back, recorded from the
// reference implementation. A faster form must reproduce them bit for bit:
// same triangles in the same order, for every thread count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "MeshModel.h"
#include "ParallelLoops.h"
#include "ResultArrays.h"
#include "ThreadTeam.h"
#include "io/MeshImport.h"
#include "testing/MeshFixtures.h"
#include "testing/TempFolder.h"

namespace jovmesh {
namespace {

using jov::testing::Soup;
using jov::testing::TempFolder;

// Running hash over bytes: xor, then multiply modulo 2^64. The result depends on byte order, so
// two swapped triangles change it, but not on how the data is split between calls of Add. Changing
// either constant would invalidate all recorded values in the tests.
struct Fingerprint {
    std::uint64_t hash = 1469598103934665603ull;
    void Add(const void* data, std::size_t bytes) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    }
};

/// Hash of every array the exports hand out for the mesh.
std::uint64_t ExportedHash(const MeshModel& mesh) {
    ResultArrays& r = ResultArrays::Instance();
    unsigned count = 0;
    float* soup = nullptr;
    r.ExportResult(mesh, &count, &soup);
    Fingerprint f;
    f.Add(&count, sizeof count);
    // A facet has 9 position floats, 9 colour floats, 6 texture floats and one material, which is
    // 36, 36, 24 and 4 bytes. Two facets with the 4-byte count make 204 bytes. With a count of 0
    // the pointers are not read.
    f.Add(soup, 36u * count);
    f.Add(r.colorArray(), 36u * count);
    f.Add(r.uvArray(), 24u * count);
    f.Add(r.materialArray(), 4u * count);
    // The positions-only export hands out the same positions and no side arrays.
    const std::vector<float> positions(soup, soup + 9u * count);
    // The positions are copied before this call because it releases the array soup points to.
    r.FreeAll();
    unsigned positionCount = 0;
    float* positionSoup = nullptr;
    r.ExportPositions(mesh, &positionCount, &positionSoup);
    // The checks here are EXPECT because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(positionCount, count);
    // memcmp takes no null pointer, not even for 0 bytes.
    EXPECT_TRUE(count == 0 || std::memcmp(positionSoup, positions.data(), 36u * count) == 0);
    EXPECT_EQ(r.colorArray(), nullptr);
    EXPECT_EQ(r.uvArray(), nullptr);
    EXPECT_EQ(r.materialArray(), nullptr);
    r.FreeAll();
    return f.hash;
}

// A file that cannot be read leaves the mesh empty, and the hash of an empty export is returned.
// The failure then shows up as a mismatch with the recorded value.
std::uint64_t ImportedHash(const std::string& path) {
    io::ImportedSoup soup;
    MeshModel mesh;
    if (io::ReadStlFile(path, &soup, nullptr))
        mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
    return ExportedHash(mesh);
}

/// With more than one thread, small meshes run on the team too.
test::ThreadTeam TeamFor(int threads) {
    return test::ThreadTeam(threads, threads > 1 ? 1000 : parallelThreshold());
}

/// The repair pipeline of the exported repair call.
std::uint64_t RepairedHash(const Soup& soup, int threads) {
    // Held in a named local so that it lives until the export has been hashed.
    const test::ThreadTeam team = TeamFor(threads);
    MeshModel mesh;
    mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), nullptr, nullptr, nullptr);
    // The recorded hashes belong to this exact sequence of steps. Reordering them can change the
    // facets or their order.
    mesh.splitShells();
    mesh.removeDuplicateFacets();
    mesh.orientShells();
    mesh.fillHoles();
    mesh.rebuild();
    return ExportedHash(mesh);
}

/// The benchmark's sphere: 1 M triangles, every 997th one flipped.
Soup DamagedSphere() {
    Soup soup = jov::testing::Sphere(50, 1000, 501);
    // Swapping the first two corners, three floats each, reverses the winding and leaves the
    // positions as they are.
    for (std::size_t t = 0; t < soup.TriangleCount(); t += 997)
        std::swap_ranges(&soup.corners[9 * t], &soup.corners[9 * t + 3], &soup.corners[9 * t + 3]);
    return soup;
}

/// A sphere whose vertices are moved off the surface by a fixed pattern:
/// irregular edge costs (the plain sphere is full of ties).
Soup NoisySphere(int slices, int stacks) {
    Soup soup = jov::testing::Sphere(50, slices, stacks);
    for (float& c : soup.corners) {
        std::uint32_t bits;
        std::memcpy(&bits, &c, sizeof bits);
        // The factor comes from the bits of the coordinate itself, so equal coordinates move
        // equally and corners shared by several triangles stay together. The top 10 bits give 0 to
        // 1023, hence factors from 1 to 1.02046.
        bits = bits * 2654435761u;
        c *= 1.0f + float(bits >> 22) * 2e-5f;
    }
    return soup;
}

/// Corner colours 0..1 that change from facet to facet.
std::vector<float> Colours(std::size_t triangles) {
    std::vector<float> colours(9 * triangles, 1.0f);
    // Just the first of the three values of a corner varies; the other two stay 1. The step of 3
    // gives 0/255, 3/255, 6/255 for the first facet and 9/255 for the start of the second. The
    // pattern repeats after 85 corners, so the largest value is 252/255.
    for (std::size_t i = 0; i < colours.size(); i += 3) colours[i] = float(i % 255) / 255.0f;
    return colours;
}

/// The reduction of the exported calls, on a soup with optional side arrays.
std::uint64_t ReducedHash(const Soup& soup, const float* colours, const float* uv,
                          const int* materials, double ratio, int threads) {
    const test::ThreadTeam team = TeamFor(threads);
    MeshModel mesh;
    mesh.buildFromSoup(soup.TriangleCount(), soup.corners.data(), colours, uv, materials);
    ::testing::internal::CaptureStdout();
    // Whatever this prints is captured and thrown away, which keeps it out of the test log.
    mesh.Reduce(ratio);
    ::testing::internal::GetCapturedStdout();
    return ExportedHash(mesh);
}

/// Holes, duplicates (same and reversed), flipped facets, degenerate facets
/// (repeated and collinear corners), a non-manifold edge and loose pieces.
Soup DamagedPieces() {
    Soup pieces = jov::testing::Torus(20, 5, 120, 60);
    for (std::size_t t = 0; t < pieces.TriangleCount(); t += 53)
        std::swap_ranges(&pieces.corners[9 * t], &pieces.corners[9 * t + 3],
                         &pieces.corners[9 * t + 3]);
    const Soup box = jov::testing::SubdividedBox(10, 10, 10, 20);
    pieces.corners.insert(pieces.corners.end(), box.corners.begin(), box.corners.begin() + 9 * 700);
    // Repeats the first 40 box triangles with the same winding, while the 700 above are just part
    // of the box and leave it open.
    pieces.corners.insert(pieces.corners.end(), box.corners.begin(), box.corners.begin() + 9 * 40);
    for (std::size_t t = 100; t < 160; ++t) {
        // The copy is needed because a vector must not insert a range of its own elements.
        // Triangles 106 and 159 are multiples of 53 and were flipped above, so their reversed
        // copies have the original winding.
        float reversed[9];
        std::memcpy(reversed, &pieces.corners[9 * t], sizeof reversed);
        std::swap_ranges(reversed, reversed + 3, reversed + 3);
        pieces.corners.insert(pieces.corners.end(), reversed, reversed + 9);
    }
    const float a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {2, 0, 0}, d[3] = {0, 1, 0};
    // These three corners lie on the x axis and span no area; the next triangle uses one corner
    // twice.
    pieces.AddTriangle(a, b, c);
    pieces.AddTriangle(a, a, d);
    // Three boxes around one edge.
    pieces.Append(jov::testing::Box(40, 40, 40, 41, 41, 41));
    // The boxes meet in the edge x = 41, y = 41 from z = 40 to 41. The first two touch only there,
    // and the third shares a full face with each of them.
    pieces.Append(jov::testing::Box(41, 41, 40, 42, 42, 41));
    pieces.Append(jov::testing::Box(40, 41, 40, 41, 42, 41));
    return pieces;
}

TEST(ResultSameness, AsciiTextsOfEveryShape) {
    TempFolder folder;
    struct Case {
        const char* name;
        const char* text;
        std::uint64_t hash;
    };
    // The cases plain, truncated and bad-number expect the same hash, so the incomplete or
    // unreadable input after the first triangle must leave no trace in the result. In crlf-tabs,
    // 1e39 is too large for a float and 1e-50 too small, and the hash pins what the reader makes
    // of them.
    const Case cases[] = {
        {"plain",
         "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
         "endloop\nendfacet\nendsolid a\n",
         0xdcc995d7a7d1bbd7ull},
        {"crlf-tabs",
         "solid a\r\n\tfacet normal 0 0 1\r\n\t\touter loop\r\n\tvertex\t1e0 -2.5E-1 +3\r\n"
         "vertex .5 0. 7\r\n vertex 1e39 -1e39 1e-50\r\nendloop\r\nendfacet\r\n",
         0xf51dd98c53918121ull},
        {"words-holding-keys",
         "solid x\nmyfacetword\nxvertexy 1 2 3\nvertex 4 5 6\nvertex 7 8 9\nendfacetz\n"
         "vertex 1 1 1\nfacet\nvertex 0 0 0 vertex 0 0 1 vertex 0 1 0\nendfacet\n",
         0x622d81d775e40f94ull},
        {"truncated", "solid t\nfacet\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 5 5",
         0xdcc995d7a7d1bbd7ull},
        {"bad-number",
         "solid b\nfacet\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nfacet\nvertex 2 x 0\n"
         "vertex 3 3 3\nvertex 4 0 4\nvertex 5 5 0\nendfacet\n",
         0xdcc995d7a7d1bbd7ull},
        {"nan-inf",
         "solid n\nfacet\nvertex nan 0 0\nvertex inf 1 0\nvertex 0 1 0\nfacet\nvertex 1 2 3\n"
         "vertex 1.5 2 3\nvertex 1 2.5 3\nendfacet\n",
         0x315446a086a23133ull},
    };
    for (const Case& c : cases) {
        // The case name becomes the file name, so it has to be unique and valid as one.
        const std::string path = folder.Write(std::string(c.name) + ".stl", c.text);
        EXPECT_EQ(ImportedHash(path), c.hash) << c.name;
    }
}

TEST(ResultSameness, MillionTriangleImports) {
    TempFolder folder;
    const Soup sphere = jov::testing::Sphere(50, 1000, 501);
    const std::string binary = folder.File("sphere-binary.stl");
    const std::string ascii = folder.File("sphere-ascii.stl");
    ASSERT_TRUE(jov::testing::WriteBinaryStl(binary, sphere));
    ASSERT_TRUE(jov::testing::WriteAsciiStl(ascii, sphere));
    EXPECT_EQ(ImportedHash(binary), 0x172942e4a98a3e86ull);
    // The text file has a hash of its own because its import does not give the same arrays as the
    // binary one.
    EXPECT_EQ(ImportedHash(ascii), 0xd05335f46edfbaedull);
}

TEST(ResultSameness, RepairWithOneAndEightThreads) {
    const Soup damaged = DamagedSphere();
    // A soup with holes, duplicates and loose pieces, small enough to fill.
    Soup pieces = jov::testing::Torus(20, 5, 120, 60);
    // Resembles the start of DamagedPieces but has no reversed copies, degenerate triangles or
    // extra boxes. It has its own recorded hash, so changing one soup does not affect the other.
    for (std::size_t t = 0; t < pieces.TriangleCount(); t += 53)
        std::swap_ranges(&pieces.corners[9 * t], &pieces.corners[9 * t + 3],
                         &pieces.corners[9 * t + 3]);
    const Soup box = jov::testing::SubdividedBox(10, 10, 10, 20);
    pieces.corners.insert(pieces.corners.end(), box.corners.begin(), box.corners.begin() + 9 * 700);
    pieces.corners.insert(pieces.corners.end(), box.corners.begin(), box.corners.begin() + 9 * 40);
    for (int threads : {1, 8}) {
        // This is also the hash of the binary import of the undamaged sphere: the repair has to
        // turn every flipped triangle back to its original corner order and keep the facets in
        // place.
        EXPECT_EQ(RepairedHash(damaged, threads), 0x172942e4a98a3e86ull) << threads;
        EXPECT_EQ(RepairedHash(pieces, threads), 0x9eb3f913707a04c2ull) << threads;
    }
}

TEST(ResultSameness, DamagedPiecesRepairWithOneAndEightThreads) {
    const Soup pieces = DamagedPieces();
    for (int threads : {1, 8})
        EXPECT_EQ(RepairedHash(pieces, threads), 0x1db5e25849f113d8ull) << threads;
}

// No soup here has colours, texture coordinates or materials. A fixed hash can hold only if any
// random choices repeat from run to run and do not depend on the number of threads.
TEST(ResultSameness, RandomReductionWithOneAndEightThreads) {
    const Soup sphere = jov::testing::Sphere(50, 1000, 501);
    const Soup noisy = NoisySphere(300, 201);
    const Soup pieces = DamagedPieces();
    for (int threads : {1, 8}) {
        EXPECT_EQ(ReducedHash(sphere, nullptr, nullptr, nullptr, 0.5, threads),
                  0xe9e8df1188737c7cull)
            << threads;
        EXPECT_EQ(ReducedHash(noisy, nullptr, nullptr, nullptr, 0.3, threads),
                  0x1a7a40198b082017ull)
            << threads;
        EXPECT_EQ(ReducedHash(pieces, nullptr, nullptr, nullptr, 0.5, threads),
                  0xa580ae7097abb83cull)
            << threads;
    }
}

// Unlike the test above, each call passes colours, or texture coordinates with materials, so the
// hashes also cover how these are carried through the reduction.
TEST(ResultSameness, OrderedReductionWithOneAndEightThreads) {
    const Soup sphere = jov::testing::Sphere(50, 400, 251);
    const Soup noisy = NoisySphere(300, 201);
    const Soup pieces = DamagedPieces();
    const std::vector<float> sphereColours = Colours(sphere.TriangleCount());
    const std::vector<float> noisyColours = Colours(noisy.TriangleCount());
    const std::vector<float> piecesColours = Colours(pieces.TriangleCount());
    // Texture coordinates from the position (continuous) on one material.
    const std::size_t n = noisy.TriangleCount();
    std::vector<float> uv(6 * n);
    for (std::size_t t = 0; t < n; ++t)
        for (int c = 0; c < 3; ++c) {
            // Maps x = -20 to 0.3 and x = 50 to 1. Corners at the same position get the same
            // coordinates, so the texture has no seams.
            uv[6 * t + 2 * c] = noisy.corners[9 * t + 3 * c] * 0.01f + 0.5f;
            uv[6 * t + 2 * c + 1] = noisy.corners[9 * t + 3 * c + 1] * 0.01f + 0.5f;
        }
    const std::vector<int> materials(n, 0);
    for (int threads : {1, 8}) {
        EXPECT_EQ(ReducedHash(sphere, sphereColours.data(), nullptr, nullptr, 0.5, threads),
                  0x4ace087b960ac7cfull)
            << threads;
        EXPECT_EQ(ReducedHash(noisy, noisyColours.data(), nullptr, nullptr, 0.3, threads),
                  0x3b116908e1ad8800ull)
            << threads;
        EXPECT_EQ(ReducedHash(pieces, piecesColours.data(), nullptr, nullptr, 0.5, threads),
                  0x78dd7f60b5596c1aull)
            << threads;
        EXPECT_EQ(ReducedHash(noisy, nullptr, uv.data(), materials.data(), 0.5, threads),
                  0x7a9f4657f0877f0eull)
            << threads;
    }
}

}  // namespace
}  // namespace jovmesh
