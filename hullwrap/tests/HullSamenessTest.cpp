// Digests of the hull of generated clouds (soups with repeated corners, ties,
// flat, collinear, coincident and non-finite input). Qhull's were recorded
// with the first form of the repeated-point search (a node-based hash map) and
// our own hull's with its first form; both are checked against the current
// forms: the triangles, their corners and their order stay byte for byte the
// same. Set JOV_HULLWRAP_RECORD=1 to print the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ConvexHull.h"
#include "HullTestPoints.h"
#include "testing/MeshFixtures.h"

namespace {

using hulltest::BallPoints;
using hulltest::Lattice;
using hulltest::Noise;
using hulltest::SoupCorners;

// Points in a ball, each given twice, the second time further on.
std::vector<double> BallWithRepeats() {
    std::vector<double> p = BallPoints(5000);
    // Taken before the loop because p grows inside it: 15000 doubles, which is 5000 points.
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n / 3; ++i) {
        // 7919 shares no factor with 5000, so k visits each point exactly once in scattered order:
        // i = 0, 1, 2 give 0, 2919, 838.
        const std::size_t k = (i * 7919) % (n / 3);
        // The braces copy the three values first, so p may reallocate while they are inserted.
        p.insert(p.end(), {p[3 * k], p[3 * k + 1], p[3 * k + 2]});
    }
    return p;
}

std::vector<double> Flat(std::size_t n) {
    std::vector<double> p;
    for (std::size_t i = 0; i < n; ++i) {
        // Even indices feed u and odd ones v, so no hash input is used twice. The constant third
        // coordinate leaves the hull no volume.
        const double u = Noise(2 * i, 5), v = Noise(2 * i + 1, 5);
        p.insert(p.end(), {u * 10, v * 10, 2.5});
    }
    return p;
}

std::vector<double> CollinearWithRepeats() {
    std::vector<double> p;
    for (int i = 0; i < 40; ++i) {
        // Whole numbers 0 to 12 in mixed order (0, 7, 1, 8, ...), so the 80 points hold just 13
        // distinct places on the line.
        const double t = (i * 7) % 13;
        p.insert(p.end(), {t, 2 * t, -t});
        p.insert(p.end(), {t, 2 * t, -t});
    }
    return p;
}

std::vector<double> WithSignedZerosAndNonFinite() {
    std::vector<double> p = SoupCorners(jov::testing::Box(0, 0, 0, 1, 2, 3));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Four points: two origins that compare equal but differ in their zero signs, one point with a
    // NaN and one with an infinity.
    p.insert(p.end(), {-0.0, 0.0, -0.0, 0.0, -0.0, 0.0, nan, 1, 1, 0.5, 0.5,
                       std::numeric_limits<double>::infinity()});
    return p;
}

// The test itself runs make, so a large cloud is built only when its case runs. The two digests in
// expected are split by a slash.
struct Cloud {
    const char* name;
    std::function<std::vector<double>()> make;
    const char* expected;  // Qhull / ours
};

// The number before each colon counts corners: 36 means 12 triangles, two for each face of a box.
// The engines need not agree on it, as 304368 and 304386 show, so each has its own digest.
const Cloud kClouds[] = {
    {"cube soup", [] { return SoupCorners(jov::testing::Box(0, 0, 0, 10, 10, 10)); },
     "36:1c0a2382c138e0c3/36:0291d119c06b9803"},
    {"sphere soup 10k", [] { return SoupCorners(jov::testing::SphereWithTriangles(30, 10'000)); },
     "30600:519dc4cbd66c76cd/30600:5e31f90826ee3cde"},
    {"sphere soup 100k",
     [] {
         auto s = jov::testing::SphereWithTriangles(30, 100'000);
         s.Transform(0.3f, 0.2f, 0.1f, 0, 0, 0);
         return SoupCorners(s);
     },
     "304368:24544d042a442859/304386:e804e8c2d1f8eba1"},
    {"torus soup", [] { return SoupCorners(jov::testing::Torus(30, 8, 80, 40)); },
     "10068:4c2d44b1fbd81fa8/10068:3468fdb0913d6a6b"},
    {"subdivided box soup", [] { return SoupCorners(jov::testing::SubdividedBox(40, 30, 20, 30)); },
     "36:ad23932a571ddc43/36:73d0536fa1c557c3"},
    {"lattice with repeats", [] { return Lattice(400, 12); },
     "138:ead1789af72d37dd/138:74698ea7b94e0e3b"},
    {"ball with repeats", BallWithRepeats, "1848:02baa240ebebe041/1848:2d29f7c622f42a75"},
    {"flat", [] { return Flat(500); }, "78:8bf6f574584595ea/78:8e8b040c66676972"},
    {"collinear with repeats", CollinearWithRepeats, "12:af3d3abff446482b/12:af3d3abff446482b"},
    {"coincident", [] { return std::vector<double>(30, 1.25); },
     "12:c2d053a4b9b263d3/12:c2d053a4b9b263d3"},
    {"three points", [] { return std::vector<double>{0, 0, 0, 1, 0, 0, 0, 1, 0}; },
     "12:de6bc3b9241cc37a/12:de6bc3b9241cc37a"},
    {"signed zeros and non-finite", WithSignedZerosAndNonFinite,
     "36:c3df485155d68c83/36:ec9e7c99417efe53"},
};

// Hashes the raw bytes of the output doubles in order, so a swapped triangle, a rotated corner or
// a zero of the other sign changes the digest. It also depends on the machine's byte order.
std::string HullDigest(const std::vector<double>& points, jov::hull::HullEngine engine) {
    std::vector<double> out;
    jov::hull::ComputeConvexHull(points.data(), points.size() / 3, out, engine);
    std::uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
    for (std::size_t i = 0; i < sizeof(double) * out.size(); ++i)
        h = (h ^ bytes[i]) * 1099511628211ull;
    char text[48];
    std::snprintf(text, sizeof text, "%zu:%016llx", out.size() / 3,
                  static_cast<unsigned long long>(h));
    return text;
}

class HullSameness : public ::testing::TestWithParam<Cloud> {};

TEST_P(HullSameness, GivesTheRecordedTriangles) {
    const Cloud& c = GetParam();
    const std::vector<double> points = c.make();
    const std::string got = HullDigest(points, jov::hull::HullEngine::Qhull) + "/" +
                            HullDigest(points, jov::hull::HullEngine::Own);
    // Any value turns recording on, even 0 or an empty one, and the case then ends without
    // comparing.
    if (std::getenv("JOV_HULLWRAP_RECORD")) {
        std::printf("RECORD %s = %s\n", c.name, got.c_str());
        return;
    }
    EXPECT_EQ(got, c.expected) << c.name;
}

// gtest allows only letters, digits and underscores here and needs distinct names, so clouds whose
// names differ only in punctuation would clash. "cube soup" becomes cube_soup.
std::string CloudName(const ::testing::TestParamInfo<Cloud>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(GeneratedClouds, HullSameness, ::testing::ValuesIn(kClouds), CloudName);

}  // namespace
