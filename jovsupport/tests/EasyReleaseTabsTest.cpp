// The tab driver, the tab-set search and the tab records.
#include <gtest/gtest.h>

#include <cmath>

#include "SupportTestSupport.h"
#include "base/SupportMeshsBed.h"

namespace JovSupport {
namespace {

// Places a cell on a lattice with 1.385 between columns and 2.4 between rows. The cell takes the
// column first, so cell.x is the column: At(2, 4) stands at (55.54, 54.8) with x 4 and y 2.
Cell At(int row, int column) {
    Cell c(RHVector3(50.0 + column * 1.385, 50.0 + row * 2.4, 0.0), column, row);
    c.mark = 1;
    return c;
}

TabDesign Design(int id, int row, int column, double angle, int count = 1) {
    TabDesign d;
    d.cell = At(row, column);
    d.id = id;
    d.angle = angle;
    d.cellCount = count;
    return d;
}

std::vector<SupportDataPtr> Tabs(const SupportMeshsBed& bed) {
    std::vector<SupportDataPtr> out;
    for (const SupportDataPtr& r : bed._items2)
        if (r->type == 18) out.push_back(r);
    return out;
}

std::vector<float> g_reports;
// Number of reports let through before Record asks for a cancel; a negative value turns this off.
// With 0 the first report already makes the size 1, which exceeds it.
int g_cancelAfter = -1;
void Record(float percent, char* cancel) {
    g_reports.push_back(percent);
    if (g_cancelAfter >= 0 && static_cast<int>(g_reports.size()) > g_cancelAfter) *cancel = 1;
}

// The expected count steps up after 35, 70 and 150 cells. With five cells the driver stops before
// it sets or logs the count, so the 0 stored beforehand survives, and the 1 in the first row
// stands for a message that must be absent.
TEST(EasyReleaseTabs, TabCountByBaseCells) {
    const int cases[][2] = {{5, 1}, {6, 1}, {35, 1}, {36, 2}, {70, 2}, {71, 3}, {150, 3}, {151, 4}};
    for (const auto& c : cases) {
        SupportMeshsBed bed(100, 100, 1.0f, false);
        bed.vNumOfTabDesign = 0;  // to see whether the driver sets it
        for (int i = 0; i < c[0]; ++i) bed.cells.push_back(At(0, 2 * i));
        test::LogCapture log;
        bed.CreateEasyReleaseTabs();
        EXPECT_EQ(bed.vNumOfTabDesign, c[0] <= 5 ? 0 : c[1]) << c[0];
        EXPECT_EQ(
            log.Contains("CreateEasyReleaseTabs===> vNumOfTabDesign: " + std::to_string(c[1])),
            c[0] > 5)
            << c[0];
        EXPECT_TRUE(bed._items2.empty());
    }
}

TEST(EasyReleaseTabs, MedianChoices) {
    // Odd sizes give the middle index, as 9 gives 4. Even sizes give the upper middle or a place
    // beyond it: 4 gives 2, but 6 gives 4 and 10 gives 7.
    const std::size_t expected[] = {0, 1, 1, 2, 2, 4, 3, 5, 4, 7};
    for (std::size_t n = 1; n <= 10; ++n)
        EXPECT_EQ(SupportMeshsBed::MedianChoice(n), expected[n - 1]) << n;

    struct Case {
        std::vector<int> columns, counts;
        int index;
    };
    // With four designs the two in the middle by column compete, and the one whose cell count lies
    // nearer the reference wins; a tie goes to the later one.
    const Case cases[] = {
        {{8, 2, 4}, {1, 1, 1}, 1},
        {{0, 2, 4, 6}, {9, 4, 4, 9}, 2},  // ref 6, both 2 away, equal counts
        {{0, 2, 4, 6}, {9, 5, 2, 9}, 1},  // ref 6: distances 1 and 4
        {{0, 2, 4, 6}, {9, 2, 6, 9}, 2},  // ref 5: distances 3 and 1
        {{6, 4, 2, 0}, {9, 6, 2, 9}, 2},  // sorted first: 2 and 6 in the middle
    };
    for (const Case& c : cases) {
        std::vector<TabDesign> v;
        for (std::size_t i = 0; i < c.columns.size(); ++i)
            v.push_back(Design(10 + static_cast<int>(i), 0, c.columns[i], 0, c.counts[i]));
        EXPECT_EQ(SupportMeshsBed::PickMedianDesign(v), c.index);
        for (std::size_t i = 0; i < v.size(); ++i) {
            // PickMedianDesign sorts the caller's vector by column and renumbers the ids from 0,
            // which the starting ids of 10 and up make visible. The returned index refers to the
            // sorted vector.
            EXPECT_EQ(v[i].id, static_cast<int>(i));
            if (i) {
                EXPECT_LE(v[i - 1].cell.x, v[i].cell.x);
            }
        }
    }
    std::vector<TabDesign> one = {Design(7, 0, 4, 0)};
    EXPECT_EQ(SupportMeshsBed::PickMedianDesign(one), 0);
    EXPECT_EQ(one[0].id, 7);
}

TEST(EasyReleaseTabs, TabRecordsStandOutFromTheirCell) {
    struct Case {
        double angle, dx, dy;
    };
    // The offset is minus the reach times (sin, cos) of the angle. The reach is 4.0606872 at 90
    // and 270 and 3.792738 at the other angles here, so 60 moves the record by about -3.2846 in x
    // and -1.8964 in y.
    const Case cases[] = {{90, -4.0606872, 0},
                          {0, 0, -3.792738},
                          {180, 0, 3.792738},
                          {270, 4.0606872, 0},
                          {60, -3.792738 * std::sin(M_PI / 3), -3.792738 * 0.5}};
    for (const Case& c : cases) {
        SupportMeshsBed bed(100, 100, 1.25f, false);
        const Cell cell = At(2, 4);
        bed.CreateTabCell(cell, c.angle, 2);
        ASSERT_EQ(bed._items2.size(), 1u);
        const SupportData& r = *bed._items2[0];
        EXPECT_EQ(r.type, 18);
        EXPECT_EQ(r.name, "[Tab Cell]2");
        EXPECT_NEAR(r.position.x, cell.position.x + c.dx, 1e-5) << c.angle;
        EXPECT_NEAR(r.position.y, cell.position.y + c.dy, 1e-5) << c.angle;
        EXPECT_EQ(r.position.z, 0.0f);
        EXPECT_FLOAT_EQ(r.rotation.z, static_cast<float>(c.angle));
        EXPECT_FLOAT_EQ(r.scale.z, 1.25f);
        EXPECT_FLOAT_EQ(r.scale.x, 1.0f);
    }
}

TEST(EasyReleaseTabs, TabNumbersAreSetPositions) {
    struct Case {
        std::vector<TabDesign> tabs;
        std::vector<std::string> names;
    };
    const TabDesign a = Design(0, 0, 0, 0), c = Design(2, 0, 4, 0), empty;
    // An empty design uses up its number without making a record, a repeated design makes a second
    // record under its first number, and the fifth design of the last set gets none.
    const Case cases[] = {
        {{a, empty, c}, {"[Tab Cell]1", "[Tab Cell]3"}},
        {{a, a, c}, {"[Tab Cell]1", "[Tab Cell]1", "[Tab Cell]3"}},
        {{a, Design(1, 0, 2, 0), c, Design(3, 0, 6, 0), Design(4, 0, 8, 0)},
         {"[Tab Cell]1", "[Tab Cell]2", "[Tab Cell]3", "[Tab Cell]4"}},
    };
    for (const Case& k : cases) {
        SupportMeshsBed bed(100, 100, 1.0f, false);
        bed.ApplyTabDesigns(k.tabs);
        std::vector<std::string> names;
        for (const SupportDataPtr& r : bed._items2) names.push_back(r->name);
        EXPECT_EQ(names, k.names);
    }
}

TEST(EasyReleaseTabs, OneTabScores) {
    // A lone tab scores 5 at 90 and 270, 3 at 0 and 180, and 1 at the other angles tried. The
    // total adds the level bonus, so 270 gives 2 + 5 = 7.
    const double cases[][2] = {{270, 5}, {90, 5}, {180, 3}, {0, 3}, {60, 1}, {330, 1}};
    SupportMeshsBed bed(100, 100, 1.0f, false);
    bed.cells = {At(0, 0), At(12, 24)};
    for (const auto& c : cases) {
        CandidateScore k;
        k.design = Design(0, 2, 4, c[0]);
        k.levelBonus = 2;
        bed.SearchTabSet(k, {k.design});
        EXPECT_EQ(k.score, c[1]) << c[0];
        EXPECT_EQ(k.total, 2 + c[1]) << c[0];
        ASSERT_EQ(k.tabs.size(), 1u);
        EXPECT_TRUE(k.tabs[0] == k.design);
    }
}

TEST(EasyReleaseTabs, TwoAndThreeTabSets) {
    SupportMeshsBed bed(100, 100, 1.0f, false);
    bed.cells = {At(0, 0), At(12, 24)};  // spacings 4 rows and 8 columns
    const TabDesign seed = Design(0, 2, 4, 30);
    struct Case {
        const char* what;
        int tabs;
        std::vector<TabDesign> others;
        int score;
        std::vector<int> columns;  // of the set after the seed; -1 for an empty design
    };
    // The seed is at row 2 with angle 30, so 210 is a half turn and 150 a turn of 120. Row 10 is 8
    // rows away and clears the spacing of 4; row 5 is 3 away and does not. When no partner scores,
    // a pair still takes the median partner, while a set of three leaves both places empty.
    const Case cases[] = {
        {"alone", 2, {}, 0, {}},
        {"opposite and clear", 2, {Design(1, 10, 20, 210), Design(2, 5, 20, 210)}, 5, {20}},
        // Rows 3 apart: crowded though not stacked, so it scores 0.
        {"crowded", 2, {Design(2, 5, 20, 210)}, 0, {20}},
        // Every partner scores 0: the median by column, renumbered.
        {"all crowded",
         2,
         {Design(1, 3, 20, 210), Design(2, 3, 6, 210), Design(3, 3, 12, 210)},
         0,
         {12}},
        {"three, gap 240", 3, {Design(1, 10, 20, 270)}, 3, {20, -1}},
        {"three, gap 120", 3, {Design(1, 10, 20, 150)}, 5, {20, -1}},
        {"three, all crowded", 3, {Design(1, 3, 4, 150), Design(2, 2, 9, 150)}, 0, {-1, -1}},
    };
    for (const Case& c : cases) {
        bed.vNumOfTabDesign = c.tabs;
        std::vector<TabDesign> designs = {seed};
        designs.insert(designs.end(), c.others.begin(), c.others.end());
        CandidateScore k;
        k.design = seed;
        k.levelBonus = 1;
        bed.SearchTabSet(k, designs);
        EXPECT_EQ(k.score, c.score) << c.what;
        EXPECT_EQ(k.total, 1 + c.score) << c.what;
        ASSERT_EQ(k.tabs.size(), c.columns.size() + 1) << c.what;
        EXPECT_TRUE(k.tabs[0] == seed) << c.what;
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            if (c.columns[i] < 0)
                EXPECT_TRUE(k.tabs[i + 1].IsEmpty()) << c.what;
            else
                EXPECT_EQ(k.tabs[i + 1].cell.x, c.columns[i]) << c.what;
        }
        // Sorted by column the partners are 6, 12 and 20, so the median is at index 1 and its id
        // changes from 3 to 1.
        if (std::string(c.what) == "all crowded") {
            EXPECT_EQ(k.tabs[1].id, 1);
        }
    }
}

TEST(EasyReleaseTabs, FourTabTurnsTakeOneSense) {
    SupportMeshsBed bed(100, 100, 1.0f, false);
    bed.cells = {At(0, 0), At(16, 32)};  // spacings 6 rows and 12 columns
    bed.vNumOfTabDesign = 4;
    struct Case {
        double seed, a, b;
        int score;
        std::vector<int> ids;
    };
    // Turns are measured in one direction and wrapped at 360, so 60 to 330 is 270 and not 90. A
    // first turn of 90 followed by one that scores 0 gives 45; a second turn of 90 adds its 5 to
    // make 50.
    const Case cases[] = {
        // 330 -> 60 is a turn of 90 (5): A first, then B at 60 -> 150 (90, 5).
        {330, 60, 150, 50, {0, 1, 2}},
        // 60 -> 330 is 270 (0), 60 -> 150 is 90: B first; 150 -> 330 is 180 (0).
        {60, 330, 150, 45, {0, 2, 1}},
        // The partner with the seed's angle never counts: the seed again.
        {30, 30, 30, 0, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        const std::vector<TabDesign> designs = {Design(0, 0, 0, c.seed), Design(1, 8, 16, c.a),
                                                Design(2, 16, 32, c.b)};
        CandidateScore k;
        k.design = designs[0];
        bed.SearchTabSet(k, designs);
        EXPECT_EQ(k.score, c.score) << c.seed;
        std::vector<int> ids;
        for (const TabDesign& t : k.tabs) ids.push_back(t.IsEmpty() ? -1 : t.id);
        EXPECT_EQ(ids, c.ids) << c.seed;
    }
}

// Six sites on three cell-count levels: every level is searched in turn.
struct DriverFixture {
    SupportMeshsBed bed{100, 100, 1.0f, false};
    // Ten cells exceed the limit of five and call for one tab. The counts 5, 3 and 1 make levels
    // of three, two and one sites. Both report globals are reset because they outlive a test, so a
    // test that wants a cancel must set g_cancelAfter after building the fixture.
    DriverFixture() {
        bed.progress = Record;
        for (int i = 0; i < 10; ++i) bed.cells.push_back(At(i % 2, 2 * i + i % 2));
        const int counts[] = {5, 3, 5, 1, 5, 3};
        for (int i = 0; i < 6; ++i) {
            TabPosResources s;
            s.cell = bed.cells[static_cast<std::size_t>(i)];
            s.neighbourFlags = {1, 0, 0, 0, 0, 0, 0};
            s.cellCount = counts[i];
            s.angle = 90;
            s.directionKey = 2.0;
            bed.tabSites.push_back(s);
        }
        g_reports.clear();
        g_cancelAfter = -1;
    }
};

TEST(EasyReleaseTabs, DriverReportsLevelsAndTakesTheMedianBest) {
    DriverFixture f;
    f.bed.CreateEasyReleaseTabs();
    // Seven reports for six sites: one for each site searched and a closing 100.
    EXPECT_EQ(g_reports, (std::vector<float>{90, 90, 92, 92, 93, 94, 100}));
    // Totals 8, 8, 8 on level 1 (sites 0, 2, 4): the median is site 2.
    const auto tabs = Tabs(f.bed);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0]->name, "[Tab Cell]1");
    // Angle 90 shifts the tab towards lower x, so its position tells which cell was chosen: column
    // 4 at 55.54 gives about 51.479.
    EXPECT_NEAR(tabs[0]->position.x, f.bed.cells[2].position.x - 4.0606872, 1e-5);
    EXPECT_EQ(f.bed.progressBase, 93);
}

TEST(EasyReleaseTabs, OnlyTheThreeHighestLevelsAreSearched) {
    DriverFixture f;
    // Forms a fourth level below the others. Its angle of 270 would put a tab on the opposite
    // side, and searching it would show as one more report.
    TabPosResources low = f.bed.tabSites[0];
    low.cell = f.bed.cells[8];
    low.cellCount = 0;
    low.angle = 270;
    f.bed.tabSites.push_back(low);
    f.bed.CreateEasyReleaseTabs();
    EXPECT_EQ(g_reports, (std::vector<float>{90, 90, 92, 92, 93, 94, 100}));
    ASSERT_EQ(Tabs(f.bed).size(), 1u);
    EXPECT_NEAR(Tabs(f.bed)[0]->position.x, f.bed.cells[2].position.x - 4.0606872, 1e-5);
}

TEST(EasyReleaseTabs, CancelEndsTheClusterWithoutTabs) {
    DriverFixture f;
    g_cancelAfter = 0;  // at the first report
    f.bed.CreateEasyReleaseTabs();
    // No closing 100 follows a cancel.
    EXPECT_EQ(g_reports, (std::vector<float>{90}));
    EXPECT_TRUE(Tabs(f.bed).empty());
}

TEST(EasyReleaseTabs, DuplicateSetsAreNotAccepted) {
    // Equal sites share an id; two sites at one cell give one accepted set.
    DriverFixture f;
    f.bed.tabSites.resize(2);
    f.bed.tabSites[1] = f.bed.tabSites[0];
    f.bed.tabSites[1].neighbourFlags = {1, 0, 0, 0, 0, 0, 1};
    f.bed.CreateEasyReleaseTabs();
    // Both sites are still searched, with a report each before the 100, though one tab results.
    EXPECT_EQ(g_reports, (std::vector<float>{90, 92, 100}));
    ASSERT_EQ(Tabs(f.bed).size(), 1u);
}

}  // namespace
}  // namespace JovSupport
