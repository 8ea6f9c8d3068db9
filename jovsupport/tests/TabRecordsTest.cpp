/*
 * Checks equality and ordering of the tab records. Site and Design build records that differ just
 * in their arguments, and the tests then change one field at a time to show which fields take part
 * in a comparison. The last test shows that the comparators of the scored aggregates can serve as
 * keys of ordered sets, where a broken ordering would lose or duplicate records.
 */
#include "base/TabRecords.h"

#include <gtest/gtest.h>

#include <set>

namespace JovSupport {
namespace {

TabPosResources Site(double x, int count) {
    TabPosResources s;
    s.cell = Cell(RHVector3(x, 5.0, 0.0), 4, 2);
    s.cell.mark = 1;
    s.neighbourFlags = {1, 0, 1, 1, 1, 1, 0};
    s.directionKey = 6.5;
    s.cellCount = count;
    s.angle = 0.0;
    s.tip = RHVector3(x, -4.6, 1.0);
    return s;
}

TabDesign Design(int id, double x) {
    TabDesign d;
    d.cell = Cell(RHVector3(x, 1.0, 0.0), 2, 0);
    d.id = id;
    d.angle = 90;
    return d;
}

TEST(TabRecords, SiteEquality) {
    TabPosResources a = Site(1.0, 3), b = Site(1.0, 3);
    b.angle = 180.0;
    b.tip = RHVector3(9, 9, 9);
    EXPECT_TRUE(a == b);  // angle and tip take no part
    b.neighbourFlags.push_back(0);
    // The flags were equal until the push, so this result comes from the extra element alone.
    EXPECT_FALSE(a == b);  // flags of another length
    EXPECT_FALSE(a == Site(1.0, 4));
    TabPosResources c = Site(1.0, 3);
    c.directionKey = 6.0;
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(a == Site(2.0, 3));
}

TEST(TabRecords, DesignEqualityOrderAndCopies) {
    TabDesign a = Design(3, 1.0), b = Design(3, 1.0);
    // Neither the angle nor the cell count takes part in design equality.
    b.angle = 270;
    b.cellCount = 40;
    EXPECT_TRUE(a == b);
    const TabDesign c = Design(3, 2.0);
    EXPECT_FALSE(a == c);
    // Same id but another cell: the designs are unequal, yet neither precedes the other.
    // Equivalence under the less-than operator is therefore weaker than equality, and a set
    // ordered by it would keep just one of them.
    EXPECT_FALSE(a < c);
    EXPECT_FALSE(c < a);
    EXPECT_TRUE(Design(1, 5.0) < a);

    a.neighbourFlags = {1, 0, 0};
    TabDesign copy = a;
    // The copy must own its flags; writing to it may not reach the original.
    copy.neighbourFlags[1] = 1;
    EXPECT_EQ(a.neighbourFlags[1], 0);

    const TabDesign empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.id, 0);
    EXPECT_TRUE(empty.neighbourFlags.empty());
    EXPECT_EQ(empty.angle, 0.0);
    EXPECT_TRUE(empty == TabDesign());
}

// The empty design and the design of site 0 share id 0; the orderings put the
// empty design first so that ordered sets of the aggregates are well defined.
TEST(TabRecords, AggregateOrderingsAreStrictWeak) {
    const TabDesign empty, site0 = Design(0, 1.0), site1 = Design(1, 2.0);
    const ScoredPairLess less;
    // Includes mirrored pairs with the same score, such as empty with site0 and site0 with empty,
    // so both the position in the pair and the design have to count.
    const std::vector<ScoredPair> records = {
        {empty, empty, 0}, {empty, site0, 3}, {site0, empty, 3}, {site0, site0, 1},
        {site0, site1, 1}, {site1, empty, 0}, {site1, site0, 5}, {empty, site1, 2}};
    for (const ScoredPair& a : records) {
        EXPECT_FALSE(less(a, a));
        for (const ScoredPair& b : records) {
            if (&a == &b) continue;
            EXPECT_NE(less(a, b), less(b, a));  // all distinct: exactly one precedes
            for (const ScoredPair& c : records) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c));
                }
            }
        }
    }
    // A set drops records that its ordering calls equivalent, so a full count shows that none were
    // merged.
    std::set<ScoredPair, ScoredPairLess> set(records.begin(), records.end());
    EXPECT_EQ(set.size(), records.size());
    EXPECT_TRUE(set.begin()->first.IsEmpty() && set.begin()->second.IsEmpty());
    // A record that the set holds already leaves it unchanged.
    EXPECT_FALSE(set.insert({site0, site1, 1}).second);

    const ScoredTabLess tabLess;
    // The empty design comes first although its score of 9 is higher; the score decides between
    // equal designs.
    EXPECT_TRUE(tabLess({empty, 9}, {site0, 0}));
    EXPECT_FALSE(tabLess({site0, 0}, {empty, 9}));
    EXPECT_TRUE(tabLess({site0, 1}, {site0, 2}));
    const ScoredTripleLess tripleLess;  // the first design alone
    EXPECT_FALSE(tripleLess({site0, empty, empty, 1}, {site0, site1, site1, 9}));
    EXPECT_TRUE(tripleLess({empty, site1, site1, 9}, {site0, empty, empty, 1}));
}

}  // namespace
}  // namespace JovSupport
