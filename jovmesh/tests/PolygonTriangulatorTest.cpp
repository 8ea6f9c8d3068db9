/*
 * Feeds rings of corners to PolygonTriangulator and checks the kind and the triangles that
 * Triangulate leaves in the same object. The checks look corners up by a triangle's vertexIndex,
 * so each ring numbers its corners by their place. Facing and summed area together show that the
 * triangles cover the polygon. Two further tests use SweepTriangulation and its orientation
 * function directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PolygonTriangulator.h"
#include "SweepTriangulation.h"

using namespace jovmesh;

namespace {

PolygonTriangulator Ring(std::initializer_list<std::array<double, 3>> points) {
    PolygonTriangulator t;
    int i = 0;
    for (const auto& p : points) {
        PolygonCorner c;
        c.x = p[0];
        c.y = p[1];
        c.z = p[2];
        c.vertexIndex = i;
        // The offset keeps the two numberings apart, so a triangle that carried a vertex number as
        // its uvIndex would show.
        c.uvIndex = 100 + i;
        t.corners.push_back(c);
        ++i;
    }
    return t;
}

/// Twice the area of the triangles, oriented by the corners' 3-D order.
double NormalZ(const PolygonTriangulator& t, const PolygonTriangle& tri) {
    // This is the z part of the cross product of two sides, positive when the corners run
    // counter-clockwise seen from +z. For (0,0), (1,0), (0,1) it is 1 * 1 - 0 * 0 = 1, twice the
    // area of 0.5.
    const PolygonCorner& a = t.corners[tri.vertexIndex[0]];
    const PolygonCorner& b = t.corners[tri.vertexIndex[1]];
    const PolygonCorner& c = t.corners[tri.vertexIndex[2]];
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

}  // namespace

TEST(PolygonTriangulator, ClassifiesByCountAndShape) {
    // Rings of no corners, of two, and of three on one line are degenerate. A single corner is
    // classed as general and still yields no triangles.
    struct Case {
        PolygonTriangulator t;
        PolygonKind kind;
        std::size_t triangles;
    } cases[] = {
        {Ring({}), PolygonKind::Degenerate, 0},
        {Ring({{0, 0, 0}, {1, 0, 0}}), PolygonKind::Degenerate, 0},
        {Ring({{0, 0, 0}}), PolygonKind::General, 0},
        {Ring({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), PolygonKind::Degenerate, 0},
        {Ring({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), PolygonKind::Triangle, 1},
        {Ring({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), PolygonKind::Quad, 2},
    };
    for (auto& c : cases) {
        c.t.Triangulate();
        EXPECT_EQ(c.t.kind, c.kind) << c.t.corners.size();
        EXPECT_EQ(c.t.triangles.size(), c.triangles) << c.t.corners.size();
    }
}

TEST(PolygonTriangulator, QuadTakesTheDiagonalOfSmallerArea) {
    // Convex square: equal totals take the diagonal 0-2.
    PolygonTriangulator square = Ring({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    square.Triangulate();
    // Diagonal 0-2 makes the first triangle 0, 1, 2; diagonal 1-3 would put corner 3 in this
    // place.
    EXPECT_EQ(square.triangles[0].vertexIndex[2], 2);
    EXPECT_EQ(square.triangles[1].uvIndex[2], 103);
    // Reflex corner at 1: diagonal 1-3.
    PolygonTriangulator dart = Ring({{0, 0, 0}, {1, 0.8, 0}, {2, 0, 0}, {1, 2, 0}});
    // Diagonal 0-2 gives areas 0.8 and 2, together 2.8, because one triangle lies outside the
    // dart. Diagonal 1-3 gives 0.6 and 0.6, together 1.2, the true area, so it wins.
    dart.Triangulate();
    ASSERT_EQ(dart.triangles.size(), 2u);
    EXPECT_EQ(dart.triangles[0].vertexIndex[2], 3);
    EXPECT_EQ(dart.triangles[1].vertexIndex[0], 1);
}

TEST(PolygonTriangulator, GeneralPolygonsFaceTheWayOfTheRing) {
    // A convex hexagon and an L-shaped hexagon, counter-clockwise seen from +z.
    const double r = 2;
    PolygonTriangulator hexagon;
    for (int i = 0; i < 6; ++i) {
        PolygonCorner c;
        c.x = r * std::cos(i * M_PI / 3);
        c.y = r * std::sin(i * M_PI / 3);
        c.vertexIndex = i;
        hexagon.corners.push_back(c);
    }
    PolygonTriangulator ell =
        Ring({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    for (PolygonTriangulator* t : {&hexagon, &ell}) {
        t->Triangulate();
        EXPECT_EQ(t->kind, PolygonKind::General);
        double area = 0;
        for (const PolygonTriangle& tri : t->triangles) {
            EXPECT_GT(NormalZ(*t, tri), 0);
            area += NormalZ(*t, tri) / 2;
        }
        EXPECT_EQ(t->triangles.size(), 4u);
        // Every triangle faces +z, so a sum equal to the polygon's area leaves no room for
        // overlaps or triangles outside it. The L is a 2 by 2 square less a unit square, which
        // gives 3.
        EXPECT_NEAR(area, t == &ell ? 3.0 : 6 * std::sqrt(3.0), 1e-9);
    }
}

TEST(PolygonTriangulator, FineCurvesAreSweptAndStraightRingsAreNot) {
    // Each corner of a 600-gon bends by less than the turn tolerance; with a
    // corner added halfway along its first side, its first three corners lie
    // on one line.
    const int n = 600;
    for (bool midpoint : {false, true}) {
        PolygonTriangulator circle;
        const auto add = [&](double x, double y) {
            PolygonCorner c;
            c.x = x;
            c.y = y;
            c.z = 3;
            c.vertexIndex = int(circle.corners.size());
            circle.corners.push_back(c);
        };
        for (int i = 0; i < n; ++i) {
            add(10 * std::cos(2 * M_PI * i / n), 10 * std::sin(2 * M_PI * i / n));
            if (i == 0 && midpoint)
                add((10 + 10 * std::cos(2 * M_PI / n)) / 2, 5 * std::sin(2 * M_PI / n));
        }
        circle.Triangulate();
        EXPECT_EQ(circle.kind, PolygonKind::General) << midpoint;
        // A ring of n corners splits into n - 2 triangles: 598 here, or 599 with the added corner.
        ASSERT_EQ(circle.triangles.size(), circle.corners.size() - 2) << midpoint;
        double area = 0;
        for (const PolygonTriangle& tri : circle.triangles) {
            // Zero is allowed, since three corners on one line can form a triangle without area.
            EXPECT_GE(NormalZ(circle, tri), 0) << midpoint;
            area += NormalZ(circle, tri) / 2;
        }
        // The added corner lies on a side, so both rings have the same area, about 314.15.
        EXPECT_NEAR(area, n / 2.0 * 100 * std::sin(2 * M_PI / n), 1e-6) << midpoint;
    }

    PolygonTriangulator line =
        Ring({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {4, 4, 4}, {3, 3, 3}, {0.5, 0.5, 0.5}});
    // Six corners would otherwise make a general polygon, but all of them lie on the line x = y =
    // z and enclose nothing.
    line.Triangulate();
    EXPECT_EQ(line.kind, PolygonKind::Degenerate);
    EXPECT_TRUE(line.triangles.empty());
}

TEST(PolygonTriangulator, RepeatedClosingCornerDoesNotCrash) {
    PolygonTriangulator t =
        Ring({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 1.5, 0}, {0, 1, 0}, {0, 0, 0}});
    t.Triangulate();
    EXPECT_EQ(t.kind, PolygonKind::General);
    // Corner 5 repeats corner 0. The count and shape of the triangles are left open; the test asks
    // only that their vertex numbers stay below the six corners given.
    for (const PolygonTriangle& tri : t.triangles)
        for (int k = 0; k < 3; ++k) EXPECT_LT(tri.vertexIndex[k], 6);
}

TEST(SweepTriangulation, SinglePointGivesNothingAndEqualNeighboursSeparate) {
    PolygonCorner p;
    auto one = SweepTriangulation::Create({&p});
    // Create shifts the caller's own corner through the pointer. In a ring of one the point is its
    // own neighbour, so it counts as a repeat and moves by 1e-4.
    EXPECT_DOUBLE_EQ(p.x, 1e-4);
    one->Run();
    EXPECT_TRUE(one->result().empty());
    one->Release();

    PolygonCorner a, b, c, d;
    b.x = 1;
    c.x = 1;  // c repeats b
    d.y = 1;
    auto ring = SweepTriangulation::Create({&a, &b, &c, &d});
    // The shift happens in Create, so this ring is checked without calling Run.
    EXPECT_DOUBLE_EQ(b.x, 1 + 1e-4);
    ring->Release();
}

TEST(SweepTriangulation, OrientationUsesItsTolerance) {
    PolygonCorner a, b, c;
    b.x = 1;
    c.x = 2;
    c.y = 1e-13;
    // The three points bend by a cross product of only 1e-13, which counts as straight and gives
    // 2. The cases below give 1 for a left turn and 0 for a right turn.
    EXPECT_EQ(Orientation2D(a, b, c), 2);
    c.y = 1;
    EXPECT_EQ(Orientation2D(a, b, c), 1);
    c.y = -1;
    EXPECT_EQ(Orientation2D(a, b, c), 0);
}

TEST(PolygonTriangulator, CornersThatAreNotNumbersGiveNoTriangles) {
    const double nan = std::nan("");
    // Comparisons with a NaN are false, so such a corner can pass checks written as a simple less
    // or greater. One bad corner out of five must leave the whole result empty, not a partial set
    // of triangles.
    PolygonTriangulator t = Ring({{0, 0, 0}, {1, 0, 0}, {nan, 1, 0}, {0.5, 1.5, 0}, {0, 1, 0}});
    t.Triangulate();
    EXPECT_TRUE(t.triangles.empty());
}
