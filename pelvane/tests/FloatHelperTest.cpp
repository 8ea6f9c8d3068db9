#include "Common/FloatHelper.h"

#include <gtest/gtest.h>

TEST(FloatHelper, ComparesWithTheToleranceOfEachOverload) {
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
    EXPECT_FLOAT_EQ(RoundToDecimals(1.0f, 3), 1.0005f);
    EXPECT_FLOAT_EQ(RoundToDecimals(2.0f, 0), 2.5f);
}
