/*
 * Tests a set of integer points that keeps them in order of first insertion and reports through
 * Insert whether a point was new.
 */
#include "autopoints/IntPointSet.h"

#include <gtest/gtest.h>

namespace JovSupport {
namespace {

TEST(IntPointSet, KeepsFirstInsertionOrderAndDropsRepeats) {
    IntPointSet set;
    EXPECT_TRUE(set.Insert({5, 7}));
    EXPECT_TRUE(set.Insert({-3, 2}));
    EXPECT_FALSE(set.Insert({5, 7}));
    ASSERT_EQ(set.points.size(), 2u);
    EXPECT_EQ(set.points[1], (ClipperLib::IntPoint{-3, 2}));
    set.Clear();
    EXPECT_TRUE(set.points.empty());
    EXPECT_TRUE(set.Insert({5, 7}));
    EXPECT_EQ(set.points.size(), 1u);
}

TEST(IntPointSet, PointsWhoseKeysCollideStayDistinct) {
    const ClipperLib::IntPoint a{0, 0};
    // Has the same key as the origin, so telling the two apart takes a comparison of the
    // coordinates themselves.
    const ClipperLib::IntPoint b{1500450271, -5915587277};
    ASSERT_EQ(IntPointSet::Key(a), IntPointSet::Key(b));
    IntPointSet set;
    EXPECT_TRUE(set.Insert(a));
    EXPECT_TRUE(set.Insert(b));
    EXPECT_EQ(set.points.size(), 2u);
    EXPECT_TRUE(set.Contains(b));
    EXPECT_FALSE(set.Contains({1, 0}));
}

}  // namespace
}  // namespace JovSupport
