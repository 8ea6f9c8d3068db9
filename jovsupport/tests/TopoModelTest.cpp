/*
 * Checks the path from binary STL images to welded meshes and back. Corners are welded when they
 * fall in the same cube of side 10^-5, and a plain walk of AddVertex calls over the corners is the
 * reference for the parallel loader. AddStlImage adds to a model and skips degenerate and repeated
 * facets, whereas StlImageToTopoModel keeps degenerate ones and replaces the triangles. Transforms
 * and world triangles are compared bit for bit across thread counts, so the results may not depend
 * on how the work is split.
 */
#include "core/TopoModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <omp.h>

#include "SupportTestSupport.h"
#include "testing/MeshFixtures.h"

namespace JovSupport {
namespace {

using test::ImageOf;

// Each group of nine floats holds the x, y and z of three corners in turn. The resulting image has
// zero normals.
std::vector<std::uint8_t> Facets(const std::vector<std::array<float, 9>>& facets) {
    jov::testing::Soup soup;
    for (const auto& f : facets) soup.AddTriangle(f.data(), f.data() + 3, f.data() + 6);
    return ImageOf(soup);
}

TEST(TopoModel, WeldsCornersOfTheSameCube) {
    // Two halves of a unit square: six corners, of which (1, 0, 0) and (0, 1, 0) occur twice,
    // leaving four vertices.
    const auto image = Facets({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 0, 0, 1, 1, 0, 0, 1, 0}});
    TopoModel m;
    m.AddStlImage(image.data(), image.size());
    EXPECT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.triangles.size(), 2u);
    EXPECT_EQ(m.triangles[0].corners[1].index, m.triangles[1].corners[0].index);

    TopoModel w;
    w.AddVertex({0, 0, 0}, 0);
    // The second point falls in the cube of the first, so the stored vertex comes back with its
    // own position and index, and the offered index 1 goes unused.
    const TopoVertex v = w.AddVertex({0.000004, 0, 0}, 1);
    EXPECT_EQ(v.index, 0);
    EXPECT_EQ(v.position.x, 0.0);
    EXPECT_EQ(w.VertexCount(), 1);
}

// The parallel weld of a model image gives, at any thread count, the
// vertices and corners of the corner walk: each corner onto the first corner
// of its 10^-5 cube, non-finite corners never welded, colliding hashes apart.
TEST(TopoModel, ImageWeldIsTheCornerWalkAtAnyThreadCount) {
    jov::testing::Soup soup = jov::testing::Sphere(5.0f, 40, 30);
    const float nan = std::nanf("");
    // The first two corners share the origin's cube, as does the first corner of the next
    // triangle. The two NaN corners have equal values but must remain separate vertices.
    const float a[3] = {0.000001f, 0, 0}, b[3] = {0.000004f, 0, 0}, c[3] = {nan, 0, 1};
    const float d[3] = {0, 0, 0}, e[3] = {15004.502715f, -59155.872765f, 0}, f[3] = {nan, 0, 1};
    soup.AddTriangle(a, b, c);
    soup.AddTriangle(d, e, f);
    // Loose triangles: a table that must grow past its planned size.
    for (int i = 0; i < 3000; ++i) {
        // These corners start at x = 20, well clear of the sphere of radius 5, and stand 0.01
        // apart, so the 3000 triangles add 9000 vertices that weld to nothing.
        const float x = 20.0f + 0.01f * float(i);
        const float p[3] = {x, 0, 0}, q[3] = {x, 1, 0}, r[3] = {x, 0, 1};
        soup.AddTriangle(p, q, r);
    }
    const std::vector<std::uint8_t> image = ImageOf(soup);
    TopoModel walk;
    std::vector<std::int32_t> expected;
    for (std::size_t i = 0; i < soup.corners.size(); i += 3) {
        const RHVector3 p(soup.corners[i], soup.corners[i + 1], soup.corners[i + 2]);
        // The current count is offered as the index for a new vertex. The walk returns either that
        // number or the index of an earlier corner in the same cube, which gives the expected
        // numbering in order of first appearance.
        expected.push_back(walk.AddVertex(p, walk.VertexCount()).index);
    }
    // The thread setting outlasts the test, so the earlier value is kept and put back after the
    // loop.
    const int previous = omp_get_max_threads();
    for (const int threads : {1, 2, 3, 8}) {
        omp_set_num_threads(threads);
        TopoModel m;
        StlImageToTopoModel(image.data(), image.size(), m);
        ASSERT_EQ(m.VertexCount(), walk.VertexCount()) << threads;
        ASSERT_EQ(m.triangles.size(), soup.TriangleCount());
        for (std::size_t t = 0; t < m.triangles.size(); ++t)
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(m.triangles[t].corners[k].index, expected[3 * t + k]) << threads;
    }
    omp_set_num_threads(previous);
}

// Equality by bits: a NaN matches an identical NaN, which the == operator would deny, and zeros of
// opposite sign differ. The NaN case below depends on this.
bool SameBits(const RHVector3& a, const RHVector3& b) {
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 &&
           std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

bool SameTriangle(const TopoTriangle& a, const TopoTriangle& b) {
    for (std::size_t k = 0; k < 3; ++k)
        if (!SameBits(a.corners[k].position, b.corners[k].position) ||
            a.corners[k].index != b.corners[k].index)
            return false;
    return a.tag == b.tag && SameBits(a.normal, b.normal);
}

// The model, its box, the transformed image and the world triangles of a
// bunny (also with a NaN first corner) on teams of 1, 3 and 8 threads: those
// of the corner walk and of getTriWorByMesh, bit for bit.
TEST(TopoModel, ImageModelTransformAndWorldAreTheSameOnEveryTeam) {
    // Row-major, with the translation in the fourth column: a turn about z (0.8 and 0.6 as cosine
    // and sine) followed by a shift. The point (1, 0, 0) goes to (13.3, -2.65, 7).
    const float turn[16] = {0.8f, -0.6f, 0, 12.5f, 0.6f, 0.8f, 0, -3.25f, 0, 0, 1, 7, 0, 0, 0, 1};
    for (const bool nanFirst : {false, true}) {
        jov::testing::Soup soup = jov::testing::Bunny(10.0f, 120, 90);
        // Comparisons with NaN are false, so a box built from plain minimum and maximum steps can
        // depend on when the NaN is met. Putting it first tests that merging the threads' boxes
        // keeps the serial result.
        if (nanFirst) soup.corners[0] = std::nanf("");
        const std::vector<std::uint8_t> image = ImageOf(soup);
        // Leaves each of 8 threads more than 2500 facets on an even split.
        ASSERT_GT(soup.TriangleCount(), 20000u);
        TopoModel walk;
        BoundingBox box;
        for (std::size_t i = 0; i < soup.corners.size(); i += 3) {
            const RHVector3 p(soup.corners[i], soup.corners[i + 1], soup.corners[i + 2]);
            walk.AddVertex(p, walk.VertexCount());
            box.Add(p);
        }
        std::vector<std::uint8_t> firstImage;
        const int previous = omp_get_max_threads();
        for (const int threads : {1, 3, 8}) {
            SCOPED_TRACE(threads);
            omp_set_num_threads(threads);
            TopoModel m;
            StlImageToTopoModel(image.data(), image.size(), m);
            ASSERT_EQ(m.vertices.size(), walk.vertices.size());
            for (std::size_t v = 0; v < m.vertices.size(); ++v) {
                ASSERT_TRUE(SameBits(m.vertices[v].position, walk.vertices[v].position)) << v;
                ASSERT_EQ(m.vertices[v].index, walk.vertices[v].index);
            }
            ASSERT_TRUE(SameBits(m.boundingBox.minPoint, box.minPoint));
            ASSERT_TRUE(SameBits(m.boundingBox.maxPoint, box.maxPoint));
            ASSERT_EQ(m.triangles.size(), soup.TriangleCount());
            for (std::size_t t = 0; t < m.triangles.size(); ++t) {
                // Only the corners are filled in; the tag and normal keep their defaults, so the
                // loaded triangles must hold those defaults too.
                TopoTriangle expected;
                for (std::size_t k = 0; k < 3; ++k)
                    expected.corners[k] =
                        walk.vertices[static_cast<std::size_t>(m.triangles[t].corners[k].index)];
                ASSERT_TRUE(SameTriangle(m.triangles[t], expected)) << t;
            }
            std::vector<std::uint8_t> moved;
            ASSERT_EQ(TransformStlImage(image.data(), image.size(), turn, moved), 0);
            // The single-thread run comes first and supplies the image that the larger teams must
            // reproduce.
            if (firstImage.empty()) firstImage = moved;
            EXPECT_EQ(moved, firstImage);
            const TriangleBlock world = WorldTriangles(m, turn);
            ASSERT_EQ(world.size(), m.triangles.size());
            for (std::size_t t = 0; t < world.size(); ++t)
                ASSERT_TRUE(SameTriangle(world[t], getTriWorByMesh(static_cast<int>(t), m, turn)))
                    << t;
        }
        omp_set_num_threads(previous);
    }
}

TEST(TopoModel, VerticesWhoseKeysCollideStayApart) {
    // Two cubes with the same 64-bit hash are two vertices.
    TopoModel m;
    const TopoVertex a = m.AddVertex({0, 0, 0}, 0);
    const TopoVertex b = m.AddVertex({15004.502715, -59155.872765, 0}, 1);
    EXPECT_NE(a.index, b.index);
    EXPECT_EQ(m.VertexCount(), 2);
}

TEST(TopoModel, DegenerateAndRepeatedFacetsOnlyInTemplates) {
    const auto point = Facets({{1, 1, 1, 1, 1, 1, 1, 1, 1}});
    TopoModel templ;
    templ.AddStlImage(point.data(), point.size());
    // All three corners weld to one vertex, so the facet is dropped, but the vertex it added
    // stays.
    EXPECT_EQ(templ.triangles.size(), 0u);
    EXPECT_EQ(templ.vertices.size(), 1u);
    TopoModel model;
    StlImageToTopoModel(point.data(), point.size(), model);
    ASSERT_EQ(model.triangles.size(), 1u);
    EXPECT_EQ(model.triangles[0].corners[2].index, 0);

    const auto box = ImageOf(jov::testing::Box(0, 0, 0, 1, 2, 3));
    TopoModel twice;
    twice.AddStlImage(box.data(), box.size());
    // Every facet of the second pass is already present, so the count stays at 12.
    twice.AddStlImage(box.data(), box.size());
    EXPECT_EQ(twice.triangles.size(), 12u);
    TopoModel replaced;
    StlImageToTopoModel(box.data(), box.size(), replaced);
    StlImageToTopoModel(point.data(), point.size(), replaced);
    EXPECT_EQ(replaced.triangles.size(), 1u);
    // Loading replaces the triangles but keeps the vertices: the eight box corners remain and (1,
    // 1, 1), which is not a corner of this 1 by 2 by 3 box, becomes the ninth.
    EXPECT_EQ(replaced.vertices.size(), 9u);
    // A null image leaves the loaded model as it was.
    StlImageToTopoModel(nullptr, 0, replaced);
    EXPECT_EQ(replaced.triangles.size(), 1u);
}

TEST(TopoModel, StlRoundTrip) {
    // Three divisions per edge give 6 faces of 9 squares with 2 triangles each, which is 108
    // facets.
    const auto image = ImageOf(jov::testing::SubdividedBox(4, 5, 6, 3));
    TopoModel m;
    StlImageToTopoModel(image.data(), image.size(), m);
    ASSERT_EQ(m.ImageSize(), image.size());
    // Filled with a non-zero byte, so the zeros expected in the header and attribute bytes must
    // have been written by ToStlImage.
    std::vector<std::uint8_t> out(m.ImageSize(), 0xAB);
    ASSERT_EQ(m.ToStlImage(out.data()), 0);
    for (std::size_t i = 0; i < 80; ++i) ASSERT_EQ(out[i], 0);
    EXPECT_EQ(StlFacetCount(out.data(), out.size()), 108u);
    for (std::size_t f = 0; f < 108; ++f) {
        // Corners come back exactly (the soup holds floats); attribute zero.
        EXPECT_EQ(std::memcmp(out.data() + 84 + 50 * f + 12, image.data() + 84 + 50 * f + 12, 36),
                  0);
        EXPECT_EQ(out[84 + 50 * f + 48] | out[84 + 50 * f + 49], 0);
    }
    EXPECT_DOUBLE_EQ(m.boundingBox.maxPoint.z, 6.0);

    TopoModel empty;
    const auto none = Facets({});
    StlImageToTopoModel(none.data(), none.size(), empty);
    std::uint8_t untouched = 7;
    // A model without triangles reports -1 and leaves the buffer alone.
    EXPECT_EQ(empty.ToStlImage(&untouched), -1);
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(empty.vertices.size(), 0u);
}

TEST(TopoModel, TruncatedImageReadsOnlyWholeFacets) {
    auto image = ImageOf(jov::testing::Box(0, 0, 0, 1, 1, 1));
    // Cuts the image inside the sixth facet while the count in its header still says 12, so the
    // reader has to go by the size as well.
    image.resize(84 + 50 * 5 + 20);
    TopoModel m;
    StlImageToTopoModel(image.data(), image.size(), m);
    EXPECT_EQ(m.triangles.size(), 5u);
    // One byte short of the 84 that hold the header and count, so there is no count to read.
    EXPECT_EQ(StlFacetCount(image.data(), 83), 0u);
}

TEST(TopoModel, CopyKeepsWeldingOnTheCopy) {
    const auto image = ImageOf(jov::testing::Box(0, 0, 0, 1, 1, 1));
    TopoModel src;
    src.AddStlImage(image.data(), image.size());
    TopoModel copy;
    copy.CopyFrom(src);
    EXPECT_EQ(copy.triangles.size(), 12u);
    EXPECT_EQ(copy.vertices.size(), 8u);
    // (1, 1, 1) is a corner of the box. If the copy lacked the data used to find existing
    // vertices, this call would append a ninth vertex instead of returning the old index.
    EXPECT_EQ(copy.AddVertex({1, 1, 1}, copy.VertexCount()).index,
              src.AddVertex({1, 1, 1}, src.VertexCount()).index);
    EXPECT_EQ(copy.vertices.size(), 8u);
}

TEST(TopoModel, TransformAndWorldTriangles) {
    const auto image = Facets({{0, 0, 0, 1, 0, 0, 0, 1, 0}});
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<std::uint8_t> out;
    ASSERT_EQ(TransformStlImage(image.data(), image.size(), identity, out), 0);
    // The whole image must match, including its zero header and zero normals.
    EXPECT_EQ(out, image);
    const float shift[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};
    ASSERT_EQ(TransformStlImage(image.data(), image.size(), shift, out), 0);
    float x;
    // Past the 84 leading bytes, 12 for the normal and 12 for the first corner lies the x of the
    // second corner: 1 + 10 = 11.
    std::memcpy(&x, out.data() + 84 + 24, 4);
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(TransformStlImage(nullptr, 0, shift, out), -2);

    TopoModel m;
    StlImageToTopoModel(image.data(), image.size(), m);
    const TopoTriangle w = getTriWorByMesh(0, m, shift);
    EXPECT_EQ(w.corners[1].position.x, 11.0);
    EXPECT_EQ(w.corners[2].index, 2);
    // The image's normals are zero, so this one has to come from the corners: edges along x and y
    // give a normal along z.
    EXPECT_DOUBLE_EQ(w.normal.z, 1.0);
    // Must exist before the next call, since it collects lines only during its lifetime. The model
    // has one triangle, so index 1 is just past the end and yields a default triangle and a log
    // line.
    test::LogCapture log;
    const TopoTriangle bad = getTriWorByMesh(1, m, shift);
    EXPECT_TRUE(ExactlyEqual(bad.corners[0].position, RHVector3()));
    EXPECT_TRUE(ExactlyEqual(bad.normal, RHVector3()));
    EXPECT_TRUE(log.Contains("[QMT]JovSupport::getTriWorByMesh[ERROR] ===> triIdx: 1"));
}

}  // namespace
}  // namespace JovSupport
