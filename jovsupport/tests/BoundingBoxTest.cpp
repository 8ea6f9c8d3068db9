#include "core/BoundingBox.h"

#include <gtest/gtest.h>

namespace JovSupport {
namespace {

TEST(BoundingBox, FirstPointSetsBothCorners) {
    BoundingBox box;
    EXPECT_FALSE(box.IsSet());
    EXPECT_TRUE(ExactlyEqual(box.minPoint, RHVector3(-1, -1, -1)));
    box.Add({2, 3, 4});
    EXPECT_TRUE(ExactlyEqual(box.minPoint, RHVector3(2, 3, 4)));
    EXPECT_TRUE(ExactlyEqual(box.maxPoint, RHVector3(2, 3, 4)));
    box.Add({-1, 5, 0});
    EXPECT_TRUE(ExactlyEqual(box.minPoint, RHVector3(-1, 3, 0)));
    EXPECT_TRUE(ExactlyEqual(box.maxPoint, RHVector3(2, 5, 4)));
}

TEST(BoundingBox, ABoxThatReachesMinusOneStaysSet) {
    // The unset state is a flag: a box whose minimum is exactly (-1, -1, -1)
    // keeps its maximum when the next point comes.
    BoundingBox box;
    box.Add({-1, -1, -1});
    box.Add({5, 5, 5});
    box.Add({0, 0, 0});
    EXPECT_TRUE(ExactlyEqual(box.minPoint, RHVector3(-1, -1, -1)));
    EXPECT_TRUE(ExactlyEqual(box.maxPoint, RHVector3(5, 5, 5)));
    box.Reset();
    EXPECT_FALSE(box.IsSet());
}

}  // namespace
}  // namespace JovSupport
