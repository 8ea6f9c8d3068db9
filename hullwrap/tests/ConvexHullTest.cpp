/*
 * Checks the hull through its public call, which appends nothing but rewrites a flat list of nine
 * doubles per triangle. Most tests build a cloud, compute its hull and hand both to
 * ExpectValidHull, which looks at corners, planes and edges without knowing the expected
 * triangles. Small clouds with a known answer also have their triangle count checked. Degenerate,
 * non-finite and nearly flat input and a foreign locale have tests of their own.
 */
#include "ConvexHull.h"
#include "testing/GermanLocale.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>

#include "testing/MeshFixtures.h"

namespace {

using jov::hull::ComputeConvexHull;
using Vec = std::array<double, 3>;

Vec Corner(const std::vector<double>& t, std::size_t i) {
    return {t[3 * i], t[3 * i + 1], t[3 * i + 2]};
}

// Duplicates collapse in the set and points compare by exact value, so a hull corner is found only
// if its coordinates came through the computation unchanged.
std::set<Vec> PointSet(const std::vector<double>& pts) {
    std::set<Vec> s;
    for (std::size_t i = 0; i < pts.size() / 3; ++i) s.insert(Corner(pts, i));
    return s;
}

// Checks that every corner is an input point, every input point lies inside
// or on every triangle's plane, and every edge is matched by its reverse.
void ExpectValidHull(const std::vector<double>& pts, const std::vector<double>& hull) {
    ASSERT_EQ(hull.size() % 9, 0u);
    const auto inputs = PointSet(pts);
    double scale = 0;
    for (double v : pts) scale = std::max(scale, std::fabs(v));
    std::map<std::pair<Vec, Vec>, int> edges;
    for (std::size_t t = 0; t < hull.size() / 9; ++t) {
        const Vec c[3] = {Corner(hull, 3 * t), Corner(hull, 3 * t + 1), Corner(hull, 3 * t + 2)};
        for (const auto& p : c) EXPECT_TRUE(inputs.count(p)) << "corner is not an input point";
        // Edges are stored with their direction. Two neighbouring triangles of one winding run
        // along their common edge in opposite directions, which is what the search for the reverse
        // relies on. An edge between two equal corners is its own reverse, so collapsed triangles
        // do not count as open.
        for (int k = 0; k < 3; ++k) ++edges[{c[k], c[(k + 1) % 3]}];
        const Vec u{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
        const Vec v{c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
        const Vec n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                    u[0] * v[1] - u[1] * v[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // The cross product is twice the triangle's area. When it is this small against the
        // squared scale, its direction is mostly rounding noise and no plane can be tested; the
        // edges of the triangle have already been recorded.
        if (len < 1e-9 * scale * scale) continue;
        for (const auto& p : inputs) {
            const double d =
                (n[0] * (p[0] - c[0][0]) + n[1] * (p[1] - c[0][1]) + n[2] * (p[2] - c[0][2])) / len;
            // Positive distances lie on the outer side, so a triangle wound inwards fails here as
            // soon as the cloud has depth. The allowance grows with the cloud but never drops
            // below 1e-6.
            EXPECT_LE(d, 1e-6 * std::max(scale, 1.0)) << "point outside triangle " << t;
        }
    }
    for (const auto& [edge, n] : edges) {
        auto it = edges.find({edge.second, edge.first});
        EXPECT_TRUE(it != edges.end()) << "open edge";
    }
}

std::vector<double> ToDoubles(const jov::testing::Soup& soup) {
    return std::vector<double>(soup.corners.begin(), soup.corners.end());
}

TEST(ConvexHull, EmptyCloudGivesNoTriangles) {
    // Filled beforehand to show that old content is removed even when there is nothing to compute.
    std::vector<double> out{1, 2, 3};
    ComputeConvexHull(nullptr, 0, out);
    EXPECT_TRUE(out.empty());
}

TEST(ConvexHull, FewPointsGiveATetrahedronOfRepeatedCorners) {
    const std::vector<double> pts{0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Only the first n points count as input, so for n = 2 a corner at the third point would fail.
    // Four triangles of nine doubles make 36 values each time.
    for (std::size_t n = 1; n <= 3; ++n) {
        std::vector<double> out;
        ComputeConvexHull(pts.data(), n, out);
        EXPECT_EQ(out.size(), 4u * 9) << n;
        const auto inputs = PointSet(std::vector<double>(pts.begin(), pts.begin() + 3 * n));
        for (std::size_t i = 0; i < out.size() / 3; ++i) EXPECT_TRUE(inputs.count(Corner(out, i)));
    }
}

TEST(ConvexHull, DegenerateCloudsGiveFourFlatTriangles) {
    struct Case {
        const char* name;
        std::vector<double> pts;
    };
    // The last point of the first cloud is off by 1e-10 in z and must still be treated as
    // coincident. In the second the far end (5, 5, 5) comes last and the points between are out of
    // order, so taking the first few points would miss it.
    const Case cases[] = {
        {"coincident", {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2.0000000001}},
        {"collinear", {0, 0, 0, 3, 3, 3, 1, 1, 1, 2, 2, 2, 0.5, 0.5, 0.5, 5, 5, 5}},
        {"four coincident at origin", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<double> out;
        ComputeConvexHull(c.pts.data(), c.pts.size() / 3, out);
        EXPECT_EQ(out.size(), 4u * 9) << c.name;
        const auto inputs = PointSet(c.pts);
        for (std::size_t i = 0; i < out.size() / 3; ++i)
            EXPECT_TRUE(inputs.count(Corner(out, i))) << c.name;
    }
    // The collinear case spans the two far ends.
    std::vector<double> out;
    ComputeConvexHull(cases[1].pts.data(), 6, out);
    const auto corners = PointSet(out);
    EXPECT_TRUE(corners.count({0, 0, 0}));
    EXPECT_TRUE(corners.count({5, 5, 5}));
}

TEST(ConvexHull, CoplanarCloudGivesFlatClosedSetOfInputPoints) {
    std::vector<double> pts;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) pts.insert(pts.end(), {double(i), double(j), 7.0});
    std::vector<double> out;
    ComputeConvexHull(pts.data(), pts.size() / 3, out);
    ASSERT_FALSE(out.empty());
    for (std::size_t i = 0; i < out.size() / 3; ++i) EXPECT_DOUBLE_EQ(out[3 * i + 2], 7.0);
    // A flat hull passes the plane test with either winding, since all distances are zero. What is
    // tested here is that its front and back sides close along the outline.
    ExpectValidHull(pts, out);
    // The outline corners are all on the hull.
    const auto corners = PointSet(out);
    for (Vec v : {Vec{0, 0, 7}, Vec{4, 0, 7}, Vec{0, 3, 7}, Vec{4, 3, 7}})
        EXPECT_TRUE(corners.count(v));
}

TEST(ConvexHull, CubeGivesTwelveOutwardTriangles) {
    std::vector<double> pts;
    // The three low bits of i are the coordinates: i = 5 gives (1, 0, 1).
    for (int i = 0; i < 8; ++i)
        pts.insert(pts.end(), {double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    std::vector<double> out;
    ComputeConvexHull(pts.data(), 8, out);
    // Six square faces, each cut into two triangles.
    ASSERT_EQ(out.size(), 12u * 9);
    ExpectValidHull(pts, out);
    for (std::size_t t = 0; t < 12; ++t) {
        const Vec a = Corner(out, 3 * t), b = Corner(out, 3 * t + 1), c = Corner(out, 3 * t + 2);
        const Vec u{b[0] - a[0], b[1] - a[1], b[2] - a[2]},
            v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const Vec n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                    u[0] * v[1] - u[1] * v[0]};
        // The vector from the cube's centre to a corner of the triangle must point the same way as
        // the normal. For a correctly wound triangle the product is 0.5, as the normal has length
        // 1 and the face lies 0.5 from the centre.
        const double out_dot = n[0] * (a[0] - 0.5) + n[1] * (a[1] - 0.5) + n[2] * (a[2] - 0.5);
        EXPECT_GT(out_dot, 0) << "triangle " << t << " faces inward";
    }
}

TEST(ConvexHull, GeneratedMeshesGiveValidHulls) {
    // The fixed seed repeats the same cloud on every run; 3000 values make 1000 points.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> dist(-50, 50);
    std::vector<double> random;
    for (int i = 0; i < 3000; ++i) random.push_back(dist(rng));
    const std::vector<std::vector<double>> clouds = {
        ToDoubles(jov::testing::Sphere(10, 24, 12)), ToDoubles(jov::testing::Torus(20, 5, 24, 12)),
        ToDoubles(jov::testing::LShape(10, 5)), random};
    for (const auto& pts : clouds) {
        std::vector<double> out;
        ComputeConvexHull(pts.data(), pts.size() / 3, out);
        // A closed hull with volume has at least the four triangles of a tetrahedron.
        EXPECT_GE(out.size(), 4u * 9);
        ExpectValidHull(pts, out);
    }
}

}  // namespace

namespace {

// A point counts as outside a face only beyond 1e-7 times the cloud's scale:
// face bumps below that are no corners, bumps above it are. The cube is turned
// so that only its corners are extremes along the axes.
TEST(ConvexHull, PointsWithinTheToleranceOfAFaceAreNoCorners) {
    const double half = 20;
    const double cz = std::cos(0.5), sz = std::sin(0.5), cx = std::cos(0.3), sx = std::sin(0.3);
    // Turns a point about the z axis and then about the x axis, and appends it. Corners and face
    // points pass through the same turn, so a lift along a face normal keeps its length up to
    // rounding.
    auto turned = [&](const double p[3], std::vector<double>& out) {
        const double x = cz * p[0] - sz * p[1], y = sz * p[0] + cz * p[1], z = p[2];
        out.insert(out.end(), {x, cx * y - sx * z, sx * y + cx * z});
    };
    for (const double relativeBump : {0.3e-7, 5e-7}) {
        std::vector<double> pts;
        for (int i = 0; i < 8; ++i) {
            double p[3];
            for (int k = 0; k < 3; ++k) p[k] = (i >> k) & 1 ? half : -half;
            turned(p, pts);
        }
        // The scale is taken from the turned corners, before the face points exist, because the
        // bump is relative to it. It comes to about 31.8, so the bumps are about 1e-6 and 1.6e-5,
        // both within the allowance of ExpectValidHull.
        double scale = 0;
        for (double v : pts) scale = std::max(scale, std::fabs(v));
        const double bump = relativeBump * scale;
        // A grid of points inside each face, every one lifted by the bump.
        for (int axis = 0; axis < 3; ++axis)
            for (const double side : {-1.0, 1.0})
                for (int a = -4; a <= 4; ++a)
                    for (int b = -4; b <= 4; ++b) {
                        double p[3];
                        p[axis] = side * (half + bump);
                        // The grid runs from -15.5 to 16.5 here and from -15.75 to 16.25 in the
                        // other direction, clear of the face's edges at 20.
                        p[(axis + 1) % 3] = a * 4.0 + 0.5;
                        p[(axis + 2) % 3] = b * 4.0 + 0.25;
                        turned(p, pts);
                    }
        std::vector<double> out;
        ComputeConvexHull(pts.data(), pts.size() / 3, out);
        ExpectValidHull(pts, out);
        const std::size_t corners = PointSet(out).size();
        if (relativeBump < 1e-7)
            EXPECT_EQ(corners, 8u) << "bump " << bump;
        else
            EXPECT_GT(corners, 8u) << "bump " << bump;
    }
}

}  // namespace

namespace {

// A host program that sets a locale with decimal commas gets the same hull.
TEST(ConvexHull, SameHullUnderADecimalCommaLocale) {
    // 600 values make 200 points. The first hull is computed before the locale object exists and
    // serves as the reference.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> dist(-30, 30);
    std::vector<double> pts;
    for (int i = 0; i < 600; ++i) pts.push_back(dist(rng));
    std::vector<double> classic, comma;
    ComputeConvexHull(pts.data(), pts.size() / 3, classic);
    {
        jov::testing::GermanLocale german;
        if (!german.Active()) GTEST_SKIP() << "no German locale available";
        ComputeConvexHull(pts.data(), pts.size() / 3, comma);
    }
    // Compares every double and the order of the triangles, not merely the shape.
    EXPECT_EQ(comma, classic);
}

}  // namespace

namespace {

// Points with a NaN or infinite coordinate are left out: the hull is that of
// the finite points. The first cloud crashed Qhull before.
TEST(ConvexHull, NonFinitePointsAreLeftOut) {
    const double nan = std::nan(""), inf = INFINITY;
    const std::vector<double> tetra = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<std::vector<double>> extras = {{nan, nan, nan},
                                                     {nan, 0, 0},
                                                     {0, inf, 0},
                                                     {-inf, 0, 0},
                                                     {0.2, 0.2, nan},
                                                     {nan, nan, nan, 5, 5, 5},
                                                     {inf, inf, inf, nan, 1, 2}};
    for (const auto& extra : extras) {
        // The extra points go once behind and once before the tetrahedron, so leaving them out
        // must also work when the finite points do not start at index 0.
        for (bool front : {false, true}) {
            std::vector<double> pts = front ? extra : tetra;
            const auto& rest = front ? tetra : extra;
            pts.insert(pts.end(), rest.begin(), rest.end());
            std::vector<double> hull;
            ComputeConvexHull(pts.data(), pts.size() / 3, hull);
            // The reference keeps a point only if all three coordinates are finite; one bad
            // coordinate, as in (0.2, 0.2, nan), drops the whole point.
            std::vector<double> finite;
            for (std::size_t i = 0; i < pts.size(); i += 3)
                if (std::isfinite(pts[i]) && std::isfinite(pts[i + 1]) && std::isfinite(pts[i + 2]))
                    finite.insert(finite.end(), pts.begin() + i, pts.begin() + i + 3);
            for (double v : hull) ASSERT_TRUE(std::isfinite(v));
            ExpectValidHull(finite, hull);
            // Twelve values are the bare tetrahedron with its 4 triangles. The one extra finite
            // point (5, 5, 5) sees only the slanted face, which gives way to three new ones: 4 - 1
            // + 3 = 6.
            EXPECT_EQ(hull.size(), finite.size() == 12 ? 4 * 9u : 6 * 9u);
        }
    }
    // Only non-finite points: no hull at all.
    const std::vector<double> none = {nan, nan, nan, inf, 0, 0, 0, 0, -inf, nan, 1, 1, 2, 2, nan};
    for (std::size_t n : {1u, 3u, 5u}) {
        // Starts non-empty to show the clearing. Unlike one to three finite points, which give
        // four collapsed triangles, these leave no corner to repeat.
        std::vector<double> hull = {1};
        ComputeConvexHull(none.data(), n, hull);
        EXPECT_TRUE(hull.empty()) << n;
    }
}

}  // namespace
