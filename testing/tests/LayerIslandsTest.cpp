/*
 * Checks the island finder on small bodies with known answers, then checks that each support
 * fixture is a solid with outward faces standing on z = 0. The second test compares a volume
 * summed from the triangles with the one SoupVolume reports, so the fixtures and the measuring
 * code vouch for each other.
 */
#include <gtest/gtest.h>

#include <utility>

#include "testing/LayerIslands.h"
#include "testing/SupportFixtures.h"

using namespace jov::testing;

namespace {

// Swapping the second and third corner of each triangle turns its winding round and leaves its
// shape in place, so the body is the same but inside out.
Soup Reversed(Soup s) {
    for (std::size_t t = 0; t + 8 < s.corners.size(); t += 9)
        for (int a = 0; a < 3; ++a) std::swap(s.corners[t + 3 + a], s.corners[t + 6 + a]);
    return s;
}

TEST(LayerIslands, FindsWhatStandsOnNothing) {
    const Soup floating = Box(1, 1, 2, 3, 3, 3);
    Soup overlapping = Box(1, 1, 2, 3, 3, 3);
    overlapping.Append(Box(2, 2, 2.5f, 4, 4, 3.5f));
    // The post's top is at z = 2, exactly the underside of the floating box.
    Soup post = Box(1.5f, 1.5f, 0, 2, 2, 2);
    struct Case {
        const char* name;
        std::vector<Soup> bodies;
        int islands;
        double largest;  // mm²
        double z;        // cutting height of the first island
    } cases[] = {
        {"on the plate", {Box(1, 1, 0, 3, 3, 1)}, 0, 0, 0},
        {"floating", {floating}, 1, 4.0, 2.025},
        {"floating, inside out", {Reversed(floating)}, 1, 4.0, 2.025},
        {"on a post", {floating, post}, 0, 0, 0},
        {"post inside out", {floating, Reversed(post)}, 0, 0, 0},
        // Two overlapping boxes of one body: the lower one is the island, the
        // upper one stands on it.
        {"overlapping", {overlapping}, 1, 4.0, 2.025},
        // A ball of 5 mm radius: its lowest cut, 0.025 mm up, is a disc of 0.5 mm radius.
        {"ball",
         {[] {
             Soup b = PortableSphereWithTriangles(5, 4000);
             b.PortableTransform(0, 0, 0, 10, 10, 7);
             return b;
         }()},
         1,
         0.785,
         2.025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const Soup*> bodies;
        // The pointers refer to the case's own bodies, which outlive the call.
        for (const Soup& b : c.bodies) bodies.push_back(&b);
        const IslandReport report = FindIslands(bodies);
        ASSERT_EQ(report.Count(), c.islands);
        if (c.islands == 0) continue;
        // The tenth of tolerance is for the ball, whose cut is a polygon and not a true disc.
        EXPECT_NEAR(report.Largest(), c.largest, c.largest * 0.1);
        EXPECT_DOUBLE_EQ(report.islands.front().z, c.z);
    }
}

TEST(SupportFixtures, AreOutwardSolids) {
    for (const NamedSoup& m : SupportFixtureModels()) {
        SCOPED_TRACE(m.name);
        double lowest = 1e9;
        for (std::size_t i = 2; i < m.soup.corners.size(); i += 3)
            lowest = std::min(lowest, static_cast<double>(m.soup.corners[i]));
        EXPECT_EQ(lowest, 0.0);
        // Outward winding gives a positive volume; the island finder fills it.
        double signedVolume = 0;
        const auto& c = m.soup.corners;
        // Each triangle spans a tetrahedron with the origin, and a sixth of the determinant of its
        // corners is the signed volume. One inverted triangle would lower the sum.
        for (std::size_t t = 0; t + 8 < c.size(); t += 9)
            signedVolume +=
                (double(c[t]) * (double(c[t + 4]) * c[t + 8] - double(c[t + 5]) * c[t + 7]) -
                 double(c[t + 1]) * (double(c[t + 3]) * c[t + 8] - double(c[t + 5]) * c[t + 6]) +
                 double(c[t + 2]) * (double(c[t + 3]) * c[t + 7] - double(c[t + 4]) * c[t + 6])) /
                6;
        EXPECT_GT(signedVolume, 0.0);
        EXPECT_NEAR(signedVolume, SoupVolume(m.soup), 1e-6 * signedVolume);
    }
}

}  // namespace
