#include "TextFields.h"

#include <gtest/gtest.h>

using namespace JovResin;

TEST(TextFields, FormatsHeightsLikePrintf) {
    EXPECT_EQ(FormatFixed6(0.025), "0.025000");
    EXPECT_EQ(FormatFixed6(0.2), "0.200000");
    EXPECT_EQ(FormatFixed6(0.0500004), "0.050000");
    EXPECT_EQ(FormatFixed6(-1.5), "-1.500000");
    EXPECT_EQ(FormatFixed6(1e20), "100000000000000000000.000000");
    EXPECT_EQ(FormatJudgeLevelHeight(0.1), "0.1");
    EXPECT_EQ(FormatJudgeLevelHeight(0.05), "0.05");
    EXPECT_EQ(FormatJudgeLevelHeight(0.025), "0.025");
    EXPECT_EQ(FormatJudgeLevelHeight(1.0), "1.");
}

TEST(TextFields, ReadsLeadingIntegers) {
    EXPECT_EQ(ParseLeadingInt("12abc"), 12);
    EXPECT_EQ(ParseLeadingInt("  -7"), -7);
    EXPECT_EQ(ParseLeadingInt("+5"), 5);
    EXPECT_EQ(ParseLeadingInt("2147483647"), 2147483647);
    EXPECT_EQ(ParseLeadingInt("-2147483648"), -2147483647 - 1);
    EXPECT_FALSE(ParseLeadingInt("2147483648"));
    EXPECT_FALSE(ParseLeadingInt("99999999999999999999999"));
    EXPECT_FALSE(ParseLeadingInt(""));
    EXPECT_FALSE(ParseLeadingInt("-"));
    EXPECT_FALSE(ParseLeadingInt("a1"));
}

TEST(TextFields, SplitsLikeTheParameterFile) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitFields("a,b,c", ","), (V{"a", "b", "c"}));
    EXPECT_EQ(SplitFields("a,b,", ","), (V{"a", "b"}));
    EXPECT_EQ(SplitFields("a,b, ", ","), (V{"a", "b", " "}));
    EXPECT_EQ(SplitFields("a,,b", ","), (V{"a", "", "b"}));
    EXPECT_EQ(SplitFields("abc", ","), V{});
    EXPECT_EQ(SplitFields("", ","), V{});
    EXPECT_EQ(SplitFields("E1-L_CLEAR-0.1-QUALITY_STANDARD-", "-"),
              (V{"E1", "L_CLEAR", "0.1", "QUALITY_STANDARD"}));
}
