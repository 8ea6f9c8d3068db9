/*
 * Checks how numbers in text become floats, doubles and ints at the edges: values too large to
 * fit, NaN, and characters left over after a number.
 */
#include "io/TextNumbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace jovmesh::io {
namespace {

TEST(TextNumbers, NarrowingBeyondTheFloatRangeGivesInfinity) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Floats just below 2^128 are 2^104 apart, so half a step above FLT_MAX is 2^103. This tie
    // rounds to the even neighbour, which is infinity.
    const double halfway = double(FLT_MAX) + 0x1p103;
    struct Case {
        double value;
        float expected;
    } cases[] = {
        {1.5, 1.5f},
        {double(FLT_MAX), FLT_MAX},
        {std::nextafter(halfway, 0.0), FLT_MAX},  // still rounds down
        {halfway, kInf},
        {1e300, kInf},
        {-1e300, -kInf},
        {1e-300, 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(NarrowToFloat(c.value), c.expected) << c.value;
    // NaN equals nothing, itself included, so the table's EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(NarrowToFloat(std::nan(""))));
}

TEST(TextNumbers, WordsAndPrefixesReadLikeTheStreamAndCFunctions) {
    float f = -1;
    EXPECT_TRUE(ParseFloatWord("1e39", &f));
    EXPECT_EQ(f, std::numeric_limits<float>::infinity());
    EXPECT_FALSE(ParseFloatWord("nan", &f));
    EXPECT_FALSE(ParseFloatWord("+-1", &f));
    double d = -1;
    EXPECT_TRUE(ParseDoubleWord("-2.5e1x", &d));
    EXPECT_EQ(d, -25.0);
    EXPECT_EQ(AtofPrefix("  3.25abc"), 3.25);
    EXPECT_EQ(AtofPrefix("abc"), 0.0);
    EXPECT_EQ(AtoiPrefix(" -12x"), -12);
    EXPECT_EQ(AtoiPrefix("99999999999999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(AtoiPrefix("-99999999999999999999"), std::numeric_limits<int>::min());
}

}  // namespace
}  // namespace jovmesh::io
