/*
 * Checks how RHVector3 compares, hashes, normalises and prints. Equality goes by the cube of edge
 * 0.00001 that holds each point, not by distance, and the hash is built from that same quantised
 * key.
 */
#include "core/RHVector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace JovSupport {
namespace {

struct EqualityCase {
    RHVector3 a, b;
    bool equal;
};

TEST(RHVector3, ComparesByTheHundredThousandthCube) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first pair is 0.000009 apart yet equal, since both fall in cube 0. The third is only
    // 0.000001 apart but straddles zero, in cubes -1 and 0. NaN does not even equal itself.
    const EqualityCase cases[] = {
        {{0, 0, 0}, {0.000009, 0, 0}, true},
        {{0, 0, 0}, {0.00001, 0, 0}, false},
        {{-0.000001, 0, 0}, {0, 0, 0}, false},
        {{1, 0, 0}, {0, 1, 0}, false},
        {{12.3456789, -4.5, 7}, {12.3456781, -4.5, 7}, true},
        {{nan, 0, 0}, {nan, 0, 0}, false},
    };
    for (const EqualityCase& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.ToString() << " vs " << c.b.ToString();
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(RHVector3, DistinctCubesWithCollidingHashesStayDistinct) {
    // Cubes (qx, qy, qz) and (qx + 1500450271, qy - 5915587277, qz) fold to
    // the same hash in 64-bit arithmetic; equality keys on the cube itself.
    const RHVector3 a(0.0, 0.0, 0.0);
    // 1500450271 and -5915587277 cubes of 0.00001, plus half a cube each, so that rounding cannot
    // move the point into a neighbouring cube.
    const RHVector3 b(15004.502715, -59155.872765, 0.0);
    const QuantisedKey ka = a.Quantise(), kb = b.Quantise();
    ASSERT_EQ(RHVector3::HashKey(ka), RHVector3::HashKey(kb));
    EXPECT_FALSE(a == b);
}

TEST(RHVector3, NormalizeAndText) {
    RHVector3 zero;
    // Normalize returns the length from before scaling; a zero vector returns 0 and stays
    // unchanged instead of being divided by zero.
    EXPECT_EQ(zero.Normalize(), 0.0);
    EXPECT_TRUE(ExactlyEqual(zero, RHVector3(0, 0, 0)));
    RHVector3 v(3, 0, 4);
    EXPECT_EQ(v.Normalize(), 5.0);
    EXPECT_DOUBLE_EQ(v.x, 0.6);
    EXPECT_DOUBLE_EQ(v.z, 0.8);
    EXPECT_EQ(RHVector3(1, -2.5, 0).ToString(), "(1.000000 -2.500000 0.000000)");
    EXPECT_EQ(RHVector3(-1, -1, -1).ToString(), "(-1.000000 -1.000000 -1.000000)");
    EXPECT_EQ(RHVector3(1, 2, 3).x, 1.0);  // the int constructor
}

}  // namespace
}  // namespace JovSupport
