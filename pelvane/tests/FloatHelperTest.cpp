/*
 * Checks the float comparisons and the two ways of rounding, which give different results for the
 * same input.
 */
#include "Common/FloatHelper.h"

#include <gtest/gtest.h>

TEST(FloatHelper, ComparesWithTheToleranceOfEachOverload) {
    // In float, 1 - 0.8 comes out just under 0.2 and 1.2 - 1 just over, so these two lines bracket
    // the default tolerance.
    EXPECT_TRUE(IsNearlyEqual(0.8f, 1.0f));
    EXPECT_FALSE(IsNearlyEqual(1.0f, 1.2f));
    EXPECT_TRUE(IsNearlyEqual(1.0f, 1.05f, 0.1f));
    EXPECT_FALSE(IsNearlyEqual(1.0f, 1.2f, 0.1f));
    EXPECT_TRUE(IsNearlyEqual(1.0f, 1.2));
    EXPECT_FALSE(IsNearlyEqual(1.0f, 1.3));
    EXPECT_TRUE(IsNearlyEqual(1.0f, 1.001, 0.01f));
    EXPECT_FALSE(IsNearlyEqual(1.0, 1.1, 0.05));
}

TEST(FloatHelper, RoundsByAddingHalfAUnitOfTheLastDecimal) {
    // Nothing is cut off after the addition: 1 + 0.5 / 1000 stays 1.0005.
    EXPECT_FLOAT_EQ(RoundToDecimals(1.0f, 3), 1.0005f);
    EXPECT_FLOAT_EQ(RoundToDecimals(2.0f, 0), 2.5f);
}

TEST(FloatHelper, RoundsToTheNearestDecimalsForTheJobHeader) {
    struct Case {
        float x;
        int digits;
        float rounded;
    };
    for (const Case& c : {Case{20.0f, 3, 20.0f}, Case{1.0f, 3, 1.0f}, Case{12.3456f, 3, 12.346f},
                          Case{12.3454f, 3, 12.345f}, Case{-3.2f, 3, -3.2f}, Case{0.0f, 3, 0.0f},
                          Case{2.4f, 0, 2.0f}, Case{2.6f, 0, 3.0f}})
        EXPECT_FLOAT_EQ(RoundToNearestDecimals(c.x, c.digits), c.rounded) << c.x;
}
