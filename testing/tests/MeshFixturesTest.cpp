/*
 * Checks the mesh builders by measuring what they return: volume against a formula, edges for
 * closedness, and triangle counts. A positive volume and matched edges together show that a mesh
 * is closed and faces outward. The last test holds PortableSin and PortableCos to exact float
 * results, first at chosen angles and then over a dense sweep compared with the double library.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "testing/MeshFixtures.h"

using namespace jov::testing;

namespace {

// Sums a · (b x c) over the triangles, six times the volume of the tetrahedra they form with the
// origin. For a closed mesh the parts outside it cancel, so its position does not matter, and
// inward faces make the result negative.
double SignedVolume(const Soup& s) {
    double v = 0;
    const auto& c = s.corners;
    for (std::size_t i = 0; i + 8 < c.size(); i += 9) {
        double ax = c[i], ay = c[i + 1], az = c[i + 2];
        double bx = c[i + 3], by = c[i + 4], bz = c[i + 5];
        double cx = c[i + 6], cy = c[i + 7], cz = c[i + 8];
        v += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
    }
    return v / 6;
}

// Every directed edge must be matched by exactly one opposite edge.
bool ClosedAndConsistent(const Soup& s) {
    using P = std::array<float, 3>;
    // Corners are matched by their exact float values, so a builder that computes a shared corner
    // in two slightly different ways fails here.
    std::map<std::pair<P, P>, int> edges;
    const auto& c = s.corners;
    for (std::size_t t = 0; t + 8 < c.size(); t += 9) {
        for (int k = 0; k < 3; ++k) {
            std::size_t a = t + 3 * k, b = t + 3 * ((k + 1) % 3);
            P pa{c[a], c[a + 1], c[a + 2]}, pb{c[b], c[b + 1], c[b + 2]};
            ++edges[{pa, pb}];
        }
    }
    for (const auto& [e, n] : edges) {
        // A directed edge found twice means a doubled triangle, a neighbour with flipped winding
        // or more than two faces at one edge.
        if (n != 1) return false;
        auto it = edges.find({e.second, e.first});
        if (it == edges.end() || it->second != 1) return false;
    }
    return true;
}

TEST(MeshFixtures, AreClosedOutwardSolids) {
    // Where a body is built on a polygon, the formula uses the polygon's area and not the
    // circle's. The cone's base has 48 sides and the area 24 · 2² · sin(2π / 48), about 12.53; a
    // height of 3 divided by 3 leaves that as the volume.
    const double pi = 3.14159265358979323846;
    struct Case {
        const char* name;
        Soup soup;
        double volume;
        double tolerance;
    } cases[] = {
        {"box", Box(0, 0, 0, 2, 3, 4), 24, 1e-4},
        {"subdivided box", SubdividedBox(2, 3, 4, 3), 24, 1e-3},
        {"sphere", Sphere(1, 64, 32), 4.0 / 3 * pi, 0.02},
        {"portable sphere", PortableSphereWithTriangles(1, 4000), 4.0 / 3 * pi, 0.02},
        {"torus", Torus(3, 1, 64, 32), 2 * pi * pi * 3, 0.05},
        {"L", LShape(1, 2), 6, 1e-4},
        {"tetrahedron", Tetrahedron(1), 1 / (6 * std::sqrt(2.0)), 1e-5},
        {"cone", Cone(2, 3, 48), 24 * 4 * std::sin(2 * pi / 48) * 3 / 3, 1e-4},
        // Hexagon minus the 24-gon of the hole.
        {"nut", HexNut(5.5f, 2.4f, 1.5f, 4),
         2.4 * (std::sqrt(3.0) / 2 * 5.5 * 5.5 - 12 * 1.5 * 1.5 * std::sin(2 * pi / 24)), 1e-4},
        // Head, and the shaft's mean squared radius over a V thread from
        // root a to crest a + b: a^2 + a b + b^2 / 3.
        {"screw", Screw(3, 10, 0.5f, 0.3f, 5.5f, 3, 32),
         32 * std::sin(2 * pi / 32) / 2 * (2.75 * 2.75 * 3 + 10 * (1.2 * 1.2 + 1.2 * 0.3 + 0.03)),
         0.01},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance is relative: 0.02 allows the unit sphere, whose facets cut below the true
        // surface, to be off by about 0.084.
        EXPECT_NEAR(SignedVolume(c.soup), c.volume, c.tolerance * c.volume);
        EXPECT_TRUE(ClosedAndConsistent(c.soup));
    }
}

TEST(MeshFixtures, TheBunnyIsAClosedLopsidedBlob) {
    const Soup bunny = Bunny(10, 96, 48);
    EXPECT_TRUE(ClosedAndConsistent(bunny));
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (std::size_t i = 0; i < bunny.corners.size(); ++i) {
        // The corners are stored as x, y, z in turn, so the index modulo 3 picks the axis.
        lo[i % 3] = std::min(lo[i % 3], bunny.corners[i]);
        hi[i % 3] = std::max(hi[i % 3], bunny.corners[i]);
    }
    // Larger than its body (an egg of 7.5 to 8.5 x 7 x 7.5), ears up.
    EXPECT_GT(SignedVolume(bunny), 4.0 / 3 * 3.14159 * 7.5 * 7 * 7.5);
    EXPECT_GT(hi[2], 12.0f);
    EXPECT_GT(std::fabs(lo[0] + hi[0]), 0.2f) << "the box's middle is off the origin in x";
    EXPECT_GT(std::fabs(lo[2] + hi[2]), 0.5f) << "and in z";
}

TEST(MeshFixtures, SizesAndPlates) {
    EXPECT_EQ(Box(0, 0, 0, 1, 1, 1).TriangleCount(), 12u);
    // Each edge is cut in 4, so each of the 6 faces has 16 squares of two triangles, 192 in all.
    EXPECT_EQ(SubdividedBox(1, 1, 1, 4).TriangleCount(), 12u * 16);
    std::size_t n = SphereWithTriangles(1, 100000).TriangleCount();
    EXPECT_GE(n, 100000u);
    EXPECT_LT(n, 110000u);
    Soup plate = Plate(Box(0, 0, 0, 1, 1, 1), 2, 3, 5);
    // Two by three copies of a box of 12 triangles make 72, and six unit cubes have the volume 6.
    EXPECT_EQ(plate.TriangleCount(), 72u);
    EXPECT_NEAR(SignedVolume(plate), 6, 1e-4);
    Soup moved = Box(0, 0, 0, 1, 1, 1);
    moved.Transform(0.3f, 0.2f, 0.1f, 5, 5, 5);
    // Turning and moving a body must not change its volume.
    EXPECT_NEAR(SignedVolume(moved), 1, 1e-4);
    Soup portable = Box(0, 0, 0, 1, 1, 1);
    portable.PortableTransform(0.3f, 0.2f, 0.1f, 5, 5, 5);
    EXPECT_NEAR(SignedVolume(portable), 1, 1e-4);
    EXPECT_EQ(SphereWithTriangles(1, 100000).TriangleCount(),
              PortableSphereWithTriangles(1, 100000).TriangleCount());
}

// The nearest floats to the exact values, among them angles where a C library's
// float sine or cosine is known to round the other way, near multiples of pi/2
// and far out.
TEST(MeshFixtures, PortableSinCosAreTheNearestFloats) {
    const struct {
        float x, sin, cos;
    } known[] = {
        {0x1.6ab33p+2f, -0x1.27d1fap-1f, 0x1.a1e49p-1f},
        {0x1.4dd6b4p+1f, 0x1.045e3p-1f, -0x1.b8dab6p-1f},
        {0x1.3c2298p+2f, -0x1.f2d6e8p-1f, 0x1.cd5b88p-3f},
        {0x1.1dbd9ep+0f, 0x1.cbfea6p-1f, 0x1.c1a956p-2f},
        {0x1.3aa2c8p+1f, 0x1.43555cp-1f, -0x1.8cfceep-1f},
        {0x1.6f9c3ap+2f, -0x1.06eb5p-1f, 0x1.b7566cp-1f},
        {0x1.921fb6p+0f, 0x1p+0f, -0x1.777a5cp-25f},
        {-0x1.921fb6p+1f, 0x1.777a5cp-24f, -0x1p+0f},
        {0x1.f44p+9f, 0x1.fd948cp-1f, 0x1.8dbff8p-4f},
        {-0x1.fffffep+19f, -0x1.156658p-2f, 0x1.ecdaf4p-1f},
        {0, 0, 1},
    };
    for (const auto& k : known) {
        SCOPED_TRACE(k.x);
        // Equality is exact on purpose, and the negated angles check that sine is odd and cosine
        // even.
        EXPECT_EQ(PortableSin(k.x), k.sin);
        EXPECT_EQ(PortableCos(k.x), k.cos);
        EXPECT_EQ(PortableSin(-k.x), -k.sin);
        EXPECT_EQ(PortableCos(-k.x), k.cos);
    }
    // Within half a unit in the last place of the double library's values over
    // every quadrant of a few turns.
    int far = 0;
    // The steps of 0.0001 run from -30 to 30, nearly five turns each way.
    for (int i = -300000; i <= 300000; ++i) {
        const float x = static_cast<float>(i) * 1e-4f;
        const float values[2] = {PortableSin(x), PortableCos(x)};
        const double exact[2] = {std::sin(static_cast<double>(x)),
                                 std::cos(static_cast<double>(x))};
        for (int f = 0; f < 2; ++f) {
            const float a = std::fabs(values[f]);
            // Half the gap to the next float above is the most that a nearest result can be off;
            // the factor leaves a little room for the double library's own rounding.
            const double halfUlp = 0.5 * (std::nextafter(a, 2.0f) - a) * (1 + 1e-6);
            // Written as a negated comparison so that a NaN counts as a miss too.
            far += !(std::fabs(values[f] - exact[f]) <= halfUlp);
        }
    }
    EXPECT_EQ(far, 0);
    // The table's largest angle, the last float below 2 to the 20th, still has a result; from that
    // power on the answer is NaN, as it is for infinity and NaN.
    EXPECT_TRUE(std::isnan(PortableSin(0x1p20f)));
    EXPECT_TRUE(std::isnan(PortableCos(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(PortableSin(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
