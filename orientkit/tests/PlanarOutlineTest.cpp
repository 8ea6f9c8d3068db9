/*
 * Checks the reduction of a flat point set to its convex outline and the triangles that cover it.
 * Each test passes points through OutlineOf, which lets PlanarOutline rewrite an OrientModel and
 * then gathers the remaining vertices, the triangles and their summed area. Vertices are mostly
 * compared as sets of x and y, and the area shows whether the triangles cover the outline.
 */
#include "PlanarOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "TestSupport.h"

namespace jov::orient {
namespace {

// Half the z part of the cross product is the area seen along z. The absolute value makes the
// winding irrelevant.
double Area(const Triangle& t) {
    return 0.5 * std::fabs((t.c[1] - t.c[0]).cross(t.c[2] - t.c[0]).z());
}

struct Outline {
    std::vector<Vec3> vertices;
    std::vector<Triangle> triangles;
    double area = 0;
};

Outline OutlineOf(const std::vector<Vec3>& points) {
    OrientModel model;
    model.localPoints = ListToMatrix(points);
    // The constructor does all the work: it replaces localPoints with the outline and fills
    // localTriangles, so the object is not used again.
    PlanarOutline outline(model);
    Outline out;
    for (Eigen::Index j = 0; j < model.localPoints.cols(); ++j)
        out.vertices.push_back(model.localPoints.col(j));
    out.triangles = model.localTriangles;
    for (const auto& t : out.triangles) out.area += Area(t);
    return out;
}

// The set drops order, z and duplicates. A vertex listed twice is thus invisible here and needs a
// separate check of the count.
std::set<std::pair<double, double>> XY(const std::vector<Vec3>& v) {
    std::set<std::pair<double, double>> s;
    for (const auto& p : v) s.insert({p.x(), p.y()});
    return s;
}

TEST(PlanarOutline, SquareKeepsAllCornersAndIsCoveredByTwoTriangles) {
    const Outline o = OutlineOf({{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}});
    ASSERT_EQ(o.vertices.size(), 4u);
    EXPECT_EQ(o.vertices[0].x(), 0);
    EXPECT_EQ(o.vertices[1].x(), 2);
    EXPECT_EQ(o.triangles.size(), 2u);
    EXPECT_DOUBLE_EQ(o.area, 4);
}

TEST(PlanarOutline, DropsInnerAndEdgePoints) {
    struct Case {
        const char* name;
        std::vector<Vec3> points;
        std::set<std::pair<double, double>> outline;
        double area;
    };
    // The expected areas follow from the outlines: 4 * 3 / 2 = 6 for the triangle, and (4 + 2) / 2
    // * 3.4 = 10.2 for the hexagon.
    const Case cases[] = {
        {"edge midpoint",
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 4, 0}},
         {{0, 0}, {4, 0}, {4, 4}, {0, 4}},
         16},
        {"inner point", {{0, 0, 0}, {4, 0, 0}, {2, 3, 0}, {2, 1, 0}}, {{0, 0}, {4, 0}, {2, 3}}, 6},
        {"collinear", {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, {{0, 0}, {3, 3}}, 0},
        {"hexagon with centre",
         {{2, 0, 0}, {1, 1.7, 0}, {-1, 1.7, 0}, {-2, 0, 0}, {-1, -1.7, 0}, {1, -1.7, 0}, {0, 0, 0}},
         {{2, 0}, {1, 1.7}, {-1, 1.7}, {-2, 0}, {-1, -1.7}, {1, -1.7}},
         2 * 1.7 * 3},
    };
    for (const auto& c : cases) {
        const Outline o = OutlineOf(c.points);
        EXPECT_EQ(XY(o.vertices), c.outline) << c.name;
        EXPECT_EQ(o.vertices.size(), c.outline.size()) << c.name << ": a vertex is listed twice";
        EXPECT_NEAR(o.area, c.area, 1e-9) << c.name;
    }
}

TEST(PlanarOutline, EqualLeastXGivesTheSameVertexSet) {
    // Two points share the least x of 0, and only their order differs between the runs. The
    // triangle has base 2 and height 3, so its area is 3.
    const Outline a = OutlineOf({{0, 0, 0}, {0, 2, 0}, {3, 1, 0}, {1, 1, 0}});
    const Outline b = OutlineOf({{0, 2, 0}, {0, 0, 0}, {3, 1, 0}, {1, 1, 0}});
    EXPECT_EQ(XY(a.vertices), XY(b.vertices));
    EXPECT_NEAR(a.area, 3, 1e-12);
}

TEST(PlanarOutline, ManyPointsOnALongEdgeEndTheRecursion) {
    std::vector<Vec3> points{{0, 0, 0}, {1000, 0, 0}};
    // The points rise only to y = 0.0000019 at x = 950. A triangle on the full edge then has area
    // 1000 * 0.0000019 / 2 = 0.00095, just below the limit, so the test passes whether or not such
    // points are kept.
    for (int i = 1; i < 20; ++i) points.push_back({50.0 * i, 0.0000001 * i, 0});
    const Outline o = OutlineOf(points);
    EXPECT_GE(o.vertices.size(), 2u);
    EXPECT_LT(o.area, 1e-3);
}

}  // namespace
}  // namespace jov::orient
