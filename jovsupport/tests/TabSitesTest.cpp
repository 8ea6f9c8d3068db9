// Tab sites and the tab direction tests on hand-made base cells.
#include <gtest/gtest.h>

#include <cmath>

#include "base/SupportMeshsBed.h"

namespace JovSupport {
namespace {

// A marked base cell at (row, column) of a grid with the type-1 pitches.
Cell At(int row, int column) {
    Cell c(RHVector3(50.0 + column * 1.385, 50.0 + row * 2.4, 0.0), column, row);
    c.mark = 1;
    return c;
}

struct Fixture {
    SupportMeshsBed bed{100, 100, 1.0f, false};
    explicit Fixture(std::initializer_list<std::pair<int, int>> cells) {
        for (const auto& rc : cells) bed.cells.push_back(At(rc.first, rc.second));
    }
};

TEST(TabSites, CellsBehindADirection) {
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int, int>> cells;
        double key;
        int count;
        double angle;
    };
    const Case cases[] = {
        // Key 6.5 (angle 0) counts upward: direction 3 finds (6, 9), the
        // column walk up (6, 9), (7, 10), (8, 11) and stops at row 9.
        {"column walk up", {{5, 10}, {6, 9}, {7, 10}, {8, 11}}, 6.5, 4, 0},
        // A pair row holding both neighbours counts once in the column walk.
        {"pair once", {{5, 10}, {6, 9}, {6, 11}}, 6.5, 3, 0},
        // Key 3.5 (angle 180) counts the base in the lower rows.
        {"column walk down", {{5, 10}, {4, 9}, {3, 10}}, 3.5, 3, 180},
        {"lowest row", {{5, 10}, {6, 9}, {7, 10}}, 3.5, 0, 180},
        // Key 2 (h 5): directions 4, 5, 6; the row walk stops at the gap.
        {"first gap", {{5, 10}, {5, 12}, {5, 16}}, 2.0, 1, 90},
        {"half key", {{5, 10}, {5, 8}, {6, 9}, {4, 9}}, 5.5, 2, 300},  // h 2.5: 2, 3
        {"unknown key", {{5, 10}, {5, 12}}, 0.25, 0, 0},
    };
    for (const Case& c : cases) {
        Fixture f(c.cells);
        const auto t = f.bed.CountCellsBehind(c.key, f.bed.cells[0]);
        EXPECT_EQ(t.first, c.key) << c.what;
        EXPECT_EQ(t.second, c.count) << c.what;
        EXPECT_EQ(t.third, c.angle) << c.what;
    }
}

TEST(TabSites, BlockingPatterns) {
    struct Case {
        double angle;
        int dr, dc;
        bool blocked;
    };
    const Case cases[] = {
        {0, -2, 5, true},   {0, -3, 5, false},   {0, -1, 2, false},  {0, -1, -4, true},
        {90, 3, -1, true},  {90, 3, 1, false},   {90, 1, -3, false}, {90, -2, -2, true},
        {180, 2, 5, true},  {180, -2, 5, false}, {270, 3, 1, true},  {270, 3, -1, false},
        {30, 0, -6, true},  {30, -3, -3, true},  {30, -3, 3, false}, {330, 0, 8, true},
        {150, 4, 4, true},  {210, 4, -4, true},  {60, 1, -4, true},  {60, 1, -1, false},
        {240, -2, 4, true}, {45, -2, 5, false},
    };
    for (const Case& c : cases) {
        Fixture f({{6, 12}, {6 + c.dr, 12 + c.dc}});
        EXPECT_EQ(f.bed.TabBlockedByCells(f.bed.cells[0], c.angle), c.blocked)
            << c.angle << " at " << c.dr << "," << c.dc;
    }
    Fixture lone({{6, 12}});
    for (int a = 0; a < 360; a += 30)
        EXPECT_FALSE(lone.bed.TabBlockedByCells(lone.bed.cells[0], a));
}

TEST(TabSites, TipsOnThePlate) {
    Fixture f({{0, 0}});
    std::vector<double> angles;
    for (int a = 0; a < 360; a += 30) angles.push_back(a);
    const std::vector<TabTip> tips = f.bed.PlaceTabTips(f.bed.cells[0], angles);
    ASSERT_EQ(tips.size(), 12u);  // a base of one cell blocks nothing
    for (const TabTip& t : tips) {
        const double d = (static_cast<int>(t.angle) % 60 == 0) ? 9.5854761 : 9.8534271;
        const double a = t.angle * 3.141592653589793 / 180.0;
        EXPECT_DOUBLE_EQ(t.tip.x, 50.0 - std::sin(a) * d) << t.angle;
        EXPECT_DOUBLE_EQ(t.tip.y, 50.0 - std::cos(a) * d) << t.angle;
        EXPECT_EQ(t.tip.z, 1.0);
    }
    // A tip exactly on the plate's edge is dropped.
    SupportMeshsBed edge(100, 100, 1.0f, false);
    Cell c(RHVector3(9.8534271, 50.0, 0.0), 0, 0);
    edge.cells = {c};
    EXPECT_TRUE(edge.PlaceTabTips(c, {90.0}).empty());
    EXPECT_EQ(edge.PlaceTabTips(c, {270.0}).size(), 1u);
    // A cell on the far side of the tab end line blocks the tab.
    Fixture behind({{0, 0}, {-4, 0}});
    EXPECT_TRUE(behind.bed.TabEndCrossesCells(behind.bed.cells[0].position,
                                              RHVector3(50.0, 50.0 - 9.5854761, 1.0)));
    EXPECT_TRUE(behind.bed.PlaceTabTips(behind.bed.cells[0], {0.0}).empty());
    EXPECT_EQ(behind.bed.PlaceTabTips(behind.bed.cells[0], {180.0}).size(), 1u);
}

TEST(TabSites, DirectionOfASiteOnTheLowerEdge) {
    // Neighbours 2 to 5 present, 1 and 6 (the lower row) free.
    Fixture f({{4, 10}, {4, 8}, {4, 12}, {5, 9}, {5, 11}});
    const std::vector<int> flags = f.bed.GetNeighbourFlags(f.bed.cells[0]);
    EXPECT_EQ(flags, (std::vector<int>{1, 0, 1, 1, 1, 1, 0}));
    // Small base: only the middle of the run, key 6.5 (angle 0).
    TabPosResources s = f.bed.ChooseTabDirection(flags, f.bed.cells[0], true);
    EXPECT_EQ(s.directionKey, 6.5);
    EXPECT_EQ(s.angle, 0.0);
    EXPECT_EQ(s.cellCount, 3);
    EXPECT_NEAR(s.tip.y, 50.0 + 4 * 2.4 - 9.5854761, 1e-9);
    // Otherwise 6, 1 and 6.5 are evaluated; all count 3 and the first wins.
    s = f.bed.ChooseTabDirection(flags, f.bed.cells[0], false);
    EXPECT_EQ(s.directionKey, 6.0);
    EXPECT_EQ(s.angle, 330.0);
    EXPECT_EQ(s.cellCount, 3);
    EXPECT_EQ(s.neighbourFlags, flags);

    // No free direction, or nothing behind: no site.
    EXPECT_EQ(f.bed.ChooseTabDirection({1, 1, 1, 1, 1, 1, 1}, f.bed.cells[0], true).angle, 999.0);
    Fixture lone({{4, 10}});
    EXPECT_EQ(lone.bed.ChooseTabDirection({1, 0, 0, 0, 0, 0, 0}, lone.bed.cells[0], true).angle,
              999.0);
}

TEST(TabSites, FindTabSitesLooksAtMarkedCellsOnly) {
    Fixture f({{4, 10}, {4, 8}, {4, 12}, {5, 9}, {5, 11}});
    for (Cell& c : f.bed.cells) c.mark = c.x == 10 ? 1 : 0;
    f.bed.FindTabSites();
    ASSERT_EQ(f.bed.tabSites.size(), 1u);
    EXPECT_TRUE(f.bed.tabSites[0].cell == f.bed.cells[0]);
    EXPECT_EQ(f.bed.tabSites[0].angle, 0.0);  // a small base
    // The unmarked cells still count as base behind the site.
    EXPECT_EQ(f.bed.tabSites[0].cellCount, 3);
}

TEST(TabSites, SmallBaseUpTo150Cells) {
    // The lower-edge site again, with filler cells far above it: 150 cells in
    // all make a small base (key 6.5), 151 do not (key 6 comes first).
    for (int total : {150, 151}) {
        Fixture f({{4, 10}, {4, 8}, {4, 12}, {5, 9}, {5, 11}});
        for (int i = 0; f.bed.cells.size() < static_cast<std::size_t>(total); ++i)
            f.bed.cells.push_back(At(200 + 2 * (i / 20), 2 * (i % 20)));
        f.bed.FindTabSites();
        ASSERT_FALSE(f.bed.tabSites.empty());
        EXPECT_TRUE(f.bed.tabSites[0].cell == f.bed.cells[0]);
        EXPECT_EQ(f.bed.tabSites[0].directionKey, total == 150 ? 6.5 : 6.0) << total;
    }
}

}  // namespace
}  // namespace JovSupport
