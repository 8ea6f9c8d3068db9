// Our hull against Qhull's on the same clouds: the same corners, the same
// merged facets (planes and areas within a tolerance) and the same volume to
// 1e-9 relative; and our triangles the same, byte for byte, at any number of
// threads. The clouds keep clear of points whose distance from a facet lies
// within float noise of the outside tolerance: which of those become corners
// is a matter of arithmetic detail, in Qhull as in ours. Coordinates near
// 1e150 are beyond Qhull (its products overflow), not beyond ours.
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ConvexHull.h"
#include "HullTestPoints.h"
#include "IrregularMeshes.h"
#include "testing/MeshFixtures.h"

namespace {

using jov::hull::ComputeConvexHull;
using jov::hull::HullEngine;
using Vec = std::array<double, 3>;
using hulltest::BallPoints;
using hulltest::Lattice;
using hulltest::Noise;
using hulltest::SoupCorners;

// Works on its own copy, so the soup passed in stays unmoved.
jov::testing::Soup Tilted(jov::testing::Soup s) {
    s.Transform(0.3f, 0.2f, 0.1f, 1, 2, 3);
    return s;
}

std::vector<double> Scaled(std::vector<double> p, double factor) {
    for (double& v : p) v *= factor;
    return p;
}

// n points on the unit sphere, in double precision, times r.
std::vector<double> SpherePoints(std::size_t n, double r) {
    std::vector<double> p;
    for (std::size_t i = 0; i < n; ++i) {
        // Height and angle take separate noise indices, 2i and 2i + 1, so they are not tied to
        // each other. Even heights together with even angles cover a sphere evenly. Noise must
        // stay within 0 to 1, or the root below would get a negative argument.
        const double z = 2 * Noise(2 * i, 3) - 1, phi = 6.283185307179586 * Noise(2 * i + 1, 3);
        const double s = std::sqrt(1 - z * z);
        p.insert(p.end(), {r * s * std::cos(phi), r * s * std::sin(phi), r * z});
    }
    return p;
}

// Every point of a full grid on the faces of a cube, and its inside.
std::vector<double> GridCube(int n) {
    // For n = 12 this makes 13 * 13 * 13 = 2197 points, of which only the 8 outermost are corners;
    // the others test that points on faces and straight edges are left out.
    std::vector<double> p;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            for (int k = 0; k <= n; ++k) p.insert(p.end(), {double(i), double(j), double(k)});
    return p;
}

std::vector<double> Flat(std::size_t n) {
    std::vector<double> p;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = Noise(2 * i, 5), v = Noise(2 * i + 1, 5);
        // All three coordinates are linear in u and v, so the points satisfy z = 2.5 + 0.1x -
        // 0.21y up to rounding: a flat cloud that is parallel to no axis plane.
        p.insert(p.end(), {u * 10 + v, v * 10, 2.5 + u - 2 * v});
    }
    return p;
}

std::vector<double> Collinear() {
    std::vector<double> p;
    for (int i = 0; i < 40; ++i) {
        // Runs through 0, 7, 1, 8 and so on, reaching all 13 values before it repeats. The 40
        // points therefore hold duplicates, and the far end t = 12 first turns up at i = 11, in
        // the midst of the others.
        const double t = (i * 7) % 13;
        p.insert(p.end(), {t, 2 * t, -t});
    }
    return p;
}

std::vector<double> Repeated(std::vector<double> p, int times) {
    const std::size_t n = p.size();
    for (int k = 1; k < times; ++k)
        for (std::size_t i = 0; i < n; i += 3) {
            // Takes the copies in scrambled order, so equal points lie far apart: with 3000
            // points, point 1 is followed up by point 1919. As 7919 is prime, each round repeats
            // every point once unless the number of points is a multiple of it. The index stays
            // below the original n, which was read before the vector grew.
            const std::size_t j = (i / 3 * 7919 % (n / 3)) * 3;
            p.insert(p.end(), {p[j], p[j + 1], p[j + 2]});
        }
    return p;
}

struct Summary {
    std::set<Vec> corners;
    struct Plane {
        Vec n;
        double d;
        double area;
    };
    std::vector<Plane> planes;  // triangles of one plane summed up
    double volume = 0;
    double scale = 0;
};

// Reduces a triangle list to what does not depend on how facets are cut: the corner set, the
// planes with their summed areas and the enclosed volume. Two engines may split the same facet
// differently and still give equal summaries.
Summary Summarise(const std::vector<double>& hull, double scale) {
    Summary s;
    s.scale = scale;
    for (std::size_t t = 0; t + 9 <= hull.size(); t += 9) {
        const Vec c[3] = {{hull[t], hull[t + 1], hull[t + 2]},
                          {hull[t + 3], hull[t + 4], hull[t + 5]},
                          {hull[t + 6], hull[t + 7], hull[t + 8]}};
        for (const Vec& p : c) s.corners.insert(p);
        const Vec u{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
        const Vec v{c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
        Vec n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        // The signed volume of the tetrahedron from the origin to this triangle. Over a closed
        // hull of one winding the parts outside cancel, wherever the origin lies.
        s.volume += (c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) +
                     c[0][1] * (c[1][2] * c[2][0] - c[1][0] * c[2][2]) +
                     c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0])) /
                    6;
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Corners and volume are already counted at this point, so a sliver loses only its entry
        // among the planes. The negated form also skips a length that is NaN.
        if (!(len > 1e-12 * scale * scale)) continue;  // no plane of its own
        for (double& x : n) x /= len;
        const double d = n[0] * c[0][0] + n[1] * c[0][1] + n[2] * c[0][2];
        bool found = false;
        // Normals are compared with their sign, so the two sides of a flat hull remain two planes
        // although they share their points.
        for (auto& plane : s.planes)
            if (std::fabs(plane.n[0] - n[0]) + std::fabs(plane.n[1] - n[1]) +
                        std::fabs(plane.n[2] - n[2]) <
                    1e-6 &&
                std::fabs(plane.d - d) < 1e-6 * scale) {
                plane.area += len / 2;
                found = true;
                break;
            }
        if (!found) s.planes.push_back({n, d, len / 2});
    }
    return s;
}

void ExpectAgree(const Summary& ours, const Summary& qhull, const std::string& name) {
    // Exact comparison works because both engines are expected to hand back input coordinates
    // unchanged.
    EXPECT_EQ(ours.corners, qhull.corners) << name << ": corner sets differ";
    const double volumeScale = std::max(std::fabs(ours.volume), std::fabs(qhull.volume));
    // The second term carries flat clouds, whose volumes are both near zero and have no meaningful
    // relative error.
    EXPECT_LE(std::fabs(ours.volume - qhull.volume),
              1e-9 * volumeScale + 1e-12 * ours.scale * ours.scale * ours.scale)
        << name << ": volume " << ours.volume << " against " << qhull.volume;
    double total = 0;
    for (const auto& p : qhull.planes) total += p.area;
    // Needed beside the loop below, which looks only for our planes among Qhull's and would not
    // notice one that we lack.
    EXPECT_EQ(ours.planes.size(), qhull.planes.size()) << name << ": merged facet count";
    for (const auto& p : ours.planes) {
        const Summary::Plane* match = nullptr;
        for (const auto& q : qhull.planes)
            if (std::fabs(p.n[0] - q.n[0]) + std::fabs(p.n[1] - q.n[1]) +
                        std::fabs(p.n[2] - q.n[2]) <
                    1e-6 &&
                std::fabs(p.d - q.d) < 1e-6 * ours.scale)
                match = &q;
        // Leaves the function on failure, which protects the dereference that follows.
        ASSERT_NE(match, nullptr) << name << ": a facet plane of ours is none of Qhull's";
        // The allowance is relative to the whole surface, so a tiny facet is not held to its own
        // size.
        EXPECT_NEAR(p.area, match->area, 1e-9 * total) << name << ": facet area";
    }
}

struct Cloud {
    const char* name;
    std::function<std::vector<double>()> make;
};

// Each entry holds a function instead of points, so a cloud is built only when one of its tests
// runs.
const Cloud kClouds[] = {
    {"sphere points", [] { return SpherePoints(8000, 30); }},
    {"sphere soup",
     [] { return SoupCorners(Tilted(jov::testing::SphereWithTriangles(30, 10000))); }},
    {"coarse sphere soup", [] { return SoupCorners(jov::testing::Sphere(10, 12, 7)); }},
    {"noisy sphere soup", [] { return SoupCorners(jov::orient::test::NoisySphere(30, 10000)); }},
    {"ball", [] { return BallPoints(8000); }},
    {"box", [] { return SoupCorners(jov::testing::Box(0, 0, 0, 10, 6, 4)); }},
    {"tilted box", [] { return SoupCorners(Tilted(jov::testing::Box(0, 0, 0, 10, 6, 4))); }},
    {"subdivided box", [] { return SoupCorners(jov::testing::SubdividedBox(40, 30, 20, 20)); }},
    {"shifted subdivided box",
     [] {
         auto s = jov::testing::SubdividedBox(40, 30, 20, 20);
         s.Transform(0, 0, 0, -7, 3, 11);
         return SoupCorners(s);
     }},
    {"grid cube", [] { return GridCube(12); }},
    {"lattice", [] { return Lattice(2000, 12); }},
    {"tilted boxes", [] { return SoupCorners(jov::orient::test::TiltedBoxes(200)); }},
    {"torus", [] { return SoupCorners(jov::testing::Torus(30, 8, 80, 40)); }},
    {"L shape", [] { return SoupCorners(jov::testing::LShape(20, 10)); }},
    {"tetrahedron", [] { return SoupCorners(jov::testing::Tetrahedron(30)); }},
    {"flat", [] { return Flat(500); }},
    {"flat grid",
     [] { return SoupCorners(jov::testing::Plate(jov::testing::Box(0, 0, 0, 1, 1, 0), 8, 8, 2)); }},
    {"collinear", Collinear},
    {"coincident", [] { return std::vector<double>(30, 1.25); }},
    {"duplicated ball", [] { return Repeated(BallPoints(3000), 4); }},
    {"duplicated sphere soup",
     [] { return Repeated(SoupCorners(jov::testing::Sphere(10, 24, 13)), 3); }},
    {"huge sphere", [] { return Scaled(SpherePoints(5000, 1), 1e12); }},
    {"tiny sphere", [] { return Scaled(SpherePoints(5000, 1), 1e-12); }},
    {"huge box", [] { return Scaled(SoupCorners(jov::testing::SubdividedBox(4, 3, 2, 6)), 1e20); }},
    {"tiny lattice", [] { return Scaled(Lattice(2000, 12), 1e-150); }},
    {"far off origin",
     [] {
         auto p = SoupCorners(jov::testing::Sphere(10, 24, 13));
         // Steps over whole points, so only x is shifted.
         for (std::size_t i = 0; i < p.size(); i += 3) p[i] += 1e4;
         return p;
     }},
};

class HullAgreement : public ::testing::TestWithParam<Cloud> {};

TEST_P(HullAgreement, OursAgreesWithQhull) {
    const Cloud& c = GetParam();
    const std::vector<double> points = c.make();
    double scale = 0;
    // One scale from the input serves both summaries, so both merge planes by the same tolerances.
    for (double v : points) scale = std::max(scale, std::fabs(v));
    std::vector<double> ours, qhull;
    ComputeConvexHull(points.data(), points.size() / 3, ours, HullEngine::Own);
    ComputeConvexHull(points.data(), points.size() / 3, qhull, HullEngine::Qhull);
    // Without this, two empty hulls would count as agreement.
    ASSERT_FALSE(ours.empty());
    ExpectAgree(Summarise(ours, scale), Summarise(qhull, scale), c.name);
}

TEST_P(HullAgreement, SameTrianglesAtAnyNumberOfThreads) {
    const std::vector<double> points = GetParam().make();
    // Remembered because the setting outlasts this test and would otherwise affect later ones.
    const int threads = omp_get_max_threads();
    std::vector<double> first;
    // The run with one thread comes first and becomes the reference for 3 and 8.
    for (int n : {1, 3, 8}) {
        omp_set_num_threads(n);
        std::vector<double> out;
        ComputeConvexHull(points.data(), points.size() / 3, out, HullEngine::Own);
        if (first.empty())
            first = out;
        else
            EXPECT_EQ(out, first) << n << " threads";
    }
    omp_set_num_threads(threads);
}

std::string CloudName(const ::testing::TestParamInfo<Cloud>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// Runs both tests above for every cloud, so a new entry in the table is covered without further
// code.
INSTANTIATE_TEST_SUITE_P(Clouds, HullAgreement, ::testing::ValuesIn(kClouds), CloudName);

}  // namespace
