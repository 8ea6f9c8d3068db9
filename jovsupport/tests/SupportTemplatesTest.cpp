/*
 * Checks the built-in template meshes, from their raw STL images to the loaded and welded models.
 * A table gives the expected facet count and bounds for the filled slots, and Closure tests that
 * each mesh is wound outward and how far it is closed. The other tests compare the two disc slots
 * with each other, and the set shared between threads with a freshly loaded one.
 */
#include "templates/SupportTemplates.h"
#include "testing/BoundedWait.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace JovSupport {
namespace {

// Expected facet count and bounds of one slot. The lower x and y bounds are not part of the table
// and stay unchecked.
struct SlotCase {
    int slot;
    std::uint32_t facets;
    double minZ, maxZ, maxX, maxY;
};

// Edges used once in each direction, and the enclosed volume.
void Closure(const TopoModel& m, int& unmatched, double& volume) {
    // Edges are keyed by welded corner indices and direction. In a closed mesh with consistent
    // winding, each directed edge occurs once and its reverse occurs too; a lone triangle would
    // give three unmatched edges.
    std::map<std::pair<int, int>, int> edges;
    volume = 0;
    for (const TopoTriangle& t : m.triangles) {
        const RHVector3 &a = t.corners[0].position, &b = t.corners[1].position,
                        &c = t.corners[2].position;
        // Signed volume of the tetrahedron between the origin and the triangle. Parts outside the
        // mesh cancel over a closed surface, and the sum is positive when the corners run
        // counter-clockwise seen from outside.
        volume += a.Dot(b.Cross(c)) / 6.0;
        for (int k = 0; k < 3; ++k) ++edges[{t.corners[k].index, t.corners[(k + 1) % 3].index}];
    }
    unmatched = 0;
    for (const auto& [e, n] : edges)
        if (n != 1 || !edges.count({e.second, e.first})) ++unmatched;
}

TEST(SupportTemplates, SlotsHoldTheirShapes) {
    const SlotCase cases[] = {
        {0, 520, -17.5, 5.0, 5.0, 5.0}, {1, 466, -17.0, 5.0, 5.0, 5.0},
        {2, 472, -16.1, 5.0, 5.0, 5.0}, {3, 60, -1.0, 0.0, 5.0, 5.0},
        {4, 60, -1.0, 0.0, 5.0, 5.0},   {5, 224, -5.0, 5.0, 5.0, 5.0},
        {6, 48, 0.0, 2.5, 1.732, 2.0},  {7, 48, 0.0, 2.5, 1.732, 2.0},
        {8, 134, 0.0, 2.5, 1.732, 2.0}, {10, 24, 0.0, 2.5, 0.5, 0.655},
        {11, 59, 0.0, 2.5, 2.0, 5.793},
    };
    SupportTemplates set;
    LoadSupportTemplates(set);
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.slot);
        std::size_t size = 0;
        const std::uint8_t* image = TemplateImage(c.slot, size);
        ASSERT_NE(image, nullptr);
        // A binary STL has an 80-byte header, a 4-byte count and 50 bytes per facet, so slot 0
        // with 520 facets takes 26084 bytes.
        EXPECT_EQ(size, 84 + 50 * static_cast<std::size_t>(c.facets));
        EXPECT_EQ(StlFacetCount(image, size), c.facets);
        const TopoModel& m = set.Slot(c.slot);
        // Equality with the image's count also shows that loading dropped no facet as degenerate
        // or repeated.
        EXPECT_EQ(m.triangles.size(), c.facets);
        EXPECT_NEAR(m.boundingBox.minPoint.z, c.minZ, 1e-5);
        EXPECT_NEAR(m.boundingBox.maxPoint.z, c.maxZ, 1e-5);
        // The table gives x and y to three decimals, such as 1.732, so they need a wider tolerance
        // than z.
        EXPECT_NEAR(m.boundingBox.maxPoint.x, c.maxX, 1e-3);
        EXPECT_NEAR(m.boundingBox.maxPoint.y, c.maxY, 1e-3);
        int unmatched = 0;
        double volume = 0;
        Closure(m, unmatched, volume);
        EXPECT_GT(volume, 0.0);  // faces point outward
        // The tab's top has one extra corner on a flank (three open edges);
        // the post is two closed blocks sharing a face.
        if (c.slot == 11) {
            EXPECT_EQ(unmatched, 3);
        } else if (c.slot != 10) {
            EXPECT_EQ(unmatched, 0);
        }
    }
    EXPECT_EQ(set.hexRingThin.vertices.size(), 24u);
    EXPECT_EQ(set.post.vertices.size(), 12u);
    EXPECT_EQ(set.spareTemplate.triangles.size(), 0u);
    // Starts at 1 so that the zero below proves that TemplateImage resets the size when a slot has
    // no image.
    std::size_t size = 1;
    EXPECT_EQ(TemplateImage(9, size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(TemplateImage(12, size), nullptr);
}

TEST(SupportTemplates, DiscSlotsAreEqual) {
    SupportTemplates set;
    LoadSupportTemplates(set);
    // Must stop the test on a mismatch, because the loop indexes both lists with one counter.
    ASSERT_EQ(set.disc.triangles.size(), set.discCopy.triangles.size());
    for (std::size_t i = 0; i < set.disc.triangles.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(ExactlyEqual(set.disc.triangles[i].corners[k].position,
                                     set.discCopy.triangles[i].corners[k].position));
}

}  // namespace
}  // namespace JovSupport

namespace JovSupport {
namespace {

// Loaded once, on whichever thread asks first: every thread gets the one
// set, and it is what a fresh load gives, slot by slot, bit for bit.
TEST(SupportTemplates, SharedSetIsOneFreshLoad) {
    // Sized before the threads start, so each thread writes its own element without a lock and no
    // element moves. The elements are read after the joins.
    std::vector<const SupportTemplates*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&seen, t] { seen[t] = &SharedSupportTemplates(); });
    for (std::thread& t : threads)
        jov::testing::JoinWithin(t, std::chrono::seconds(60), "the thread t");
    for (const SupportTemplates* s : seen) EXPECT_EQ(s, seen[0]);

    SupportTemplates fresh;
    LoadSupportTemplates(fresh);
    // Covers slot 9 too, which the table of shapes leaves out.
    for (int slot = 0; slot < 12; ++slot) {
        SCOPED_TRACE(slot);
        const TopoModel& a = seen[0]->Slot(slot);
        const TopoModel& b = fresh.Slot(slot);
        EXPECT_EQ(a.VertexCount(), b.VertexCount());
        EXPECT_EQ(a.ToStlBytes(), b.ToStlBytes());
        ASSERT_EQ(a.vertices.size(), b.vertices.size());
        for (std::size_t i = 0; i < a.vertices.size(); ++i) {
            EXPECT_EQ(a.vertices[i].index, b.vertices[i].index);
            // Compares bytes rather than values, so 0.0 and -0.0 count as different.
            EXPECT_EQ(
                std::memcmp(&a.vertices[i].position, &b.vertices[i].position, sizeof(RHVector3)),
                0);
        }
        ASSERT_EQ(a.triangles.size(), b.triangles.size());
        for (std::size_t i = 0; i < a.triangles.size(); ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(a.triangles[i].corners[k].index, b.triangles[i].corners[k].index);
        EXPECT_EQ(a.boundingBox.IsSet(), b.boundingBox.IsSet());
        EXPECT_EQ(a.boundingBox.minPoint.x, b.boundingBox.minPoint.x);
        EXPECT_EQ(a.boundingBox.maxPoint.z, b.boundingBox.maxPoint.z);
    }
}

}  // namespace
}  // namespace JovSupport
