/*
 * Checks on fixture solids that the deflection scales with the shape and that the triangle soup
 * has the expected size and signed volume, a null shape giving zero and an empty list.
 */
#include "ShapeTriangulator.h"

#include <gtest/gtest.h>

#include <TopoDS_Shape.hxx>

#include <cmath>

#include "CadFixtures.h"

namespace jovmeshconverter {
namespace {

using testing::MakeBox;
using testing::MakeCylinder;
using testing::SoupVolume;

TEST(ShapeTriangulator, DeflectionFollowsTheShapeSize) {
    // Sides of 30 and 40 span a diagonal of about 50, so 0.05 is a thousandth of it.
    EXPECT_NEAR(ShapeTriangulator::ChooseDeflection(MakeBox(30, 40, 0.001)), 0.05, 1e-4);
    EXPECT_NEAR(ShapeTriangulator::ChooseDeflection(MakeBox(3000, 4000, 0.001)), 5.0, 1e-3);
    // Tiny parts keep a usable floor.
    EXPECT_DOUBLE_EQ(ShapeTriangulator::ChooseDeflection(MakeBox(0.01, 0.01, 0.01)), 1e-4);
    EXPECT_EQ(ShapeTriangulator::ChooseDeflection(TopoDS_Shape()), 0.0);
}

TEST(ShapeTriangulator, BoxAndCylinderFaceOutwardWithTheirVolume) {
    const std::vector<float> box = ShapeTriangulator::Triangulate(MakeBox(10, 20, 30));
    // Two triangles on each of six faces, nine floats a triangle: 108 in all.
    ASSERT_EQ(box.size(), 12u * 9);
    EXPECT_NEAR(SoupVolume(box.data(), 12), 6000.0, 1e-3);

    const std::vector<float> cylinder = ShapeTriangulator::Triangulate(MakeCylinder(5, 10));
    ASSERT_GT(cylinder.size(), 0u);
    const double expected = M_PI * 25 * 10;
    // Flat facets only approximate the round wall, so one percent of about 785.4 is allowed.
    EXPECT_NEAR(SoupVolume(cylinder.data(), cylinder.size() / 9), expected, expected * 0.01);
}

TEST(ShapeTriangulator, EmptyShapeGivesNothing) {
    EXPECT_TRUE(ShapeTriangulator::Triangulate(TopoDS_Shape()).empty());
}

}  // namespace
}  // namespace jovmeshconverter
