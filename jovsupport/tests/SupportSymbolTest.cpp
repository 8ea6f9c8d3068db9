/*
 * Checks how support symbols compare, copy and answer by default. The tests build symbols directly
 * and cover the base class answers, the fields a copied support point keeps, the strict limits
 * behind near and at, and the values that decide whether two cones are the same. Each case sits on
 * or just beside a limit, so a change from less-than to less-or-equal shows up.
 */
#include "core/SupportSymbol.h"

#include <gtest/gtest.h>

namespace JovSupport {
namespace {

// Overrides just the comparisons and Move, so the position, radius and second parameter read below
// come from the base class.
class PlainSymbol : public SupportSymbol {
  public:
    bool IsSame(const SupportSymbol&) const override { return false; }
    bool IsNear(const SupportSymbol&) const override { return false; }
    bool IsAt(const RHVector3&) const override { return false; }
    void Move(double, double, double) override {}
};

TEST(SupportSymbol, BaseAnswersMinusOne) {
    PlainSymbol s;
    EXPECT_TRUE(ExactlyEqual(s.GetPosition(), RHVector3(-1, -1, -1)));
    EXPECT_EQ(s.GetRadius(), -1.0);
    EXPECT_EQ(s.GetParamB(), -1.0);
}

TEST(SupportPoint, CopyResetsTolerances) {
    SupportPoint p({1, 2, 3}, {0, 0, -1}, 0.4);
    // Both tolerances are moved off 0.2 and 1.0, so a copy that carried them over would fail,
    // while the tag and the route cube entry must survive.
    p.nearHeight = 5;
    p.nearDistance = 6;
    p.pointTag = 9;
    p.routeCube[2] = 4;
    const SupportPoint copy(p);
    EXPECT_EQ(copy.nearHeight, 0.2);
    EXPECT_EQ(copy.nearDistance, 1.0);
    EXPECT_EQ(copy.pointTag, 9);
    EXPECT_EQ(copy.routeCube[2], 4);
    EXPECT_EQ(copy.kind, 1);
}

TEST(SupportPoint, NearAndAtAreStrict) {
    const SupportPoint p({0, 0, 0}, {0, 0, -1}, 0.4);
    struct Case {
        RHVector3 q;
        bool near;
    };
    const Case cases[] = {
        {{1.0, 0, 0}, false},  // exactly nearDistance
        {{0.99, 0, 0}, true},
        {{0, 0, 0.2}, false},  // exactly nearHeight
        {{0.5, 0, 0.19}, true},
    };
    for (const Case& c : cases) {
        const SupportPoint q(c.q, {0, 0, -1}, 0.4);
        EXPECT_EQ(p.IsNear(q), c.near) << c.q.ToString();
    }
    EXPECT_FALSE(p.IsAt({0.01, 0, 0}));
    EXPECT_TRUE(p.IsAt({0.0099, 0, 0}));
    // The third argument is 1 against 0.4 and does not count; the position offset of 0.000001 is
    // within the tolerance.
    EXPECT_TRUE(p.IsSame(SupportPoint({0.000001, 0, 0}, {}, 1)));
}

TEST(SupportPointTree, HidesItsRadius) {
    SupportPointTree t({1, 1, 1}, {0, 0, 0}, 0.3);
    EXPECT_EQ(t.GetRadius(), -1.0);
    EXPECT_EQ(t.kind, 5);
    t.Move(1, 0, 0);
    EXPECT_EQ(t.position.x, 2.0);
}

TEST(SupportSymbolCone, SameNeedsEqualShapeValues) {
    const SupportSymbolCone a(1, false, {1, 2, 3}, {0, 0, 0}, 2, 3);
    // The first two arguments differ here and are ignored, while 3.5 against 3 in the last one is
    // enough to make the cones different.
    EXPECT_TRUE(a.IsSame(SupportSymbolCone(9, true, {1, 2, 3}, {0, 0, 0}, 2, 3)));
    EXPECT_FALSE(a.IsSame(SupportSymbolCone(1, false, {1, 2, 3}, {0, 0, 0}, 2, 3.5)));
    EXPECT_EQ(a.GetRadius(), -1.0);
    EXPECT_EQ(a.GetParamB(), 3.0);
    EXPECT_FALSE(a.IsNear(a));
}

}  // namespace
}  // namespace JovSupport
