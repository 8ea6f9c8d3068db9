/*
 * Checks the judge-level lookup with the built-in keys and then with loaded files. Each load is
 * followed by a look at the key count, to show that a failed load keeps the old tables and a
 * successful one drops them.
 */
#include "JudgeLevelTables.h"

#include <gtest/gtest.h>

#include "TempFile.h"

using JovResin::JudgeLevelTables;
using JovResinTest::TempFile;
using V = std::vector<int>;

TEST(JudgeLevelTables, HoldsTheBuiltInKeys) {
    JudgeLevelTables tables;
    const char* const keys[][4] = {
        {"M1", "L_BLACK", "0.1", "QUALITY_STANDARD"},
        {"M1", "L_BLACK", "0.05", "QUALITY_STANDARD"},
        {"M2", "L_BLACK_M2", "0.1", "QUALITY_STANDARD"},
        {"M3", "L_BLUE", "0.1", "QUALITY_STANDARD"},
        {"M3", "L_BLUE", "0.1", "QUALITY_FINE"},
        {"E2", "L_GREY", "0.05", "QUALITY_STANDARD"},
    };
    const V expected[4] = {{0, 10, 8, 5}, {0, 350, 180, 90}, {0, 700, 360, 180}, {0, 0, 0, 0}};
    for (const auto& k : keys) {
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(tables.Column(c, k[0], k[1], k[2], k[3]), expected[c - 1]);
    }
    EXPECT_EQ(tables.Columns(1).size(), 6u);
    // An unknown key gives a single 0, and so does column number 5 below. The length tells this
    // apart from the built-in column 4, which holds four zeros.
    EXPECT_EQ(tables.Column(1, "M1", "L_BLACK", "0.025", "QUALITY_STANDARD"), V{0});
    EXPECT_EQ(tables.Column(5, "M1", "L_BLACK", "0.1", "QUALITY_STANDARD"), V{0});
}

TEST(JudgeLevelTables, FileReplacesEverythingOrNothing) {
    JudgeLevelTables tables;
    TempFile bad("SlicingJudgeLevelTable\n1\n1,a,b,c,d\n1,2,3,4\n");  // no power section
    EXPECT_EQ(tables.LoadFromFile(bad.Path()), 3);
    EXPECT_EQ(tables.Columns(1).size(), 6u);
    EXPECT_EQ(tables.LoadFromFile("/nonexistent"), 1);
    EXPECT_EQ(tables.Columns(1).size(), 6u);

    TempFile good(
        "SlicingJudgeLevelTable\n1\n2,E1,L_CLEAR,0.1,QUALITY_FINE\n1,2,3,4\n5,6,7,8\n"
        "PowerTable\n0\n");
    EXPECT_EQ(tables.LoadFromFile(good.Path()), 0);
    EXPECT_EQ(tables.Columns(1).size(), 1u);
    // The leading 2 of the key line counts the value lines that follow it; column 3 takes the
    // third number of each, 3 and 7.
    EXPECT_EQ(tables.Column(3, "E1", "L_CLEAR", "0.1", "QUALITY_FINE"), (V{3, 7}));
    EXPECT_EQ(tables.Column(1, "M1", "L_BLACK", "0.1", "QUALITY_STANDARD"), V{0});
}
