/*
 * Fixes how heights are written as text and how lines split into fields, including the edge cases.
 */
#include "TextFields.h"

#include <gtest/gtest.h>

using namespace JovResin;

TEST(TextFields, JudgeLevelHeightsDropTrailingZeros) {
    EXPECT_EQ(FormatJudgeLevelHeight(0.1), "0.1");
    EXPECT_EQ(FormatJudgeLevelHeight(0.05), "0.05");
    EXPECT_EQ(FormatJudgeLevelHeight(0.025), "0.025");
    // Only zeros are removed, so the point stays.
    EXPECT_EQ(FormatJudgeLevelHeight(1.0), "1.");
}

TEST(TextFields, SplitsLikeTheParameterFile) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitFields("a,b,c", ","), (V{"a", "b", "c"}));
    // An empty last field is dropped, while a blank or an empty middle field is kept.
    EXPECT_EQ(SplitFields("a,b,", ","), (V{"a", "b"}));
    EXPECT_EQ(SplitFields("a,b, ", ","), (V{"a", "b", " "}));
    EXPECT_EQ(SplitFields("a,,b", ","), (V{"a", "", "b"}));
    // Without a separator there are no fields at all, not one.
    EXPECT_EQ(SplitFields("abc", ","), V{});
    EXPECT_EQ(SplitFields("", ","), V{});
    EXPECT_EQ(SplitFields("E1-L_CLEAR-0.1-QUALITY_STANDARD-", "-"),
              (V{"E1", "L_CLEAR", "0.1", "QUALITY_STANDARD"}));
}
