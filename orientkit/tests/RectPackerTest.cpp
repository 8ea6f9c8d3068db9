/*
 * Pins down the packer's bookkeeping: where a rectangle goes, which free corners remain, and how
 * far the bin may grow. Insert writes the chosen place into the rectangle passed to it and reports
 * whether it fitted. The packer keeps its bin and corners from one call to the next, so the order
 * of the calls decides the results.
 */
#include "RectPacker.h"

#include <gtest/gtest.h>

namespace jov::orient {
namespace {

using Corner = RectPacker::Corner;

TEST(RectPacker, GrowsTheBinByDoublingUntilTheRectangleFits) {
    RectPacker packer;
    PackRect first{0, 0, 20, 10};
    ASSERT_TRUE(packer.Insert(first, 2000, 2000));
    EXPECT_EQ(first.x, 0);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(packer.BinWidth(), 32);
    EXPECT_EQ(packer.BinHeight(), 16);
    EXPECT_EQ(packer.Corners(), (std::vector<Corner>{{0, 10}, {20, 0}}));

    // The corner (0, 10) has the smaller sum and is used first. The rectangle then reaches y = 20,
    // so the height doubles from 16 to 32 while the width stays.
    PackRect second{0, 0, 20, 10};
    ASSERT_TRUE(packer.Insert(second, 2000, 2000));
    EXPECT_EQ(second.x, 0);
    EXPECT_EQ(second.y, 10);
    EXPECT_EQ(packer.BinWidth(), 32);
    EXPECT_EQ(packer.BinHeight(), 32);
}

TEST(RectPacker, CornersWithEqualSumsKeepTheirOrder) {
    RectPacker packer;
    packer.AddCorner({3, 1});
    packer.AddCorner({1, 3});
    packer.AddCorner({2, 2});
    packer.AddCorner({0, 1});
    // The list starts with (0, 0) and is ordered by x + y, here 0, 1, 4, 4, 4. The last corner
    // added moves to second place, and the three ties stay as added.
    EXPECT_EQ(packer.Corners(), (std::vector<Corner>{{0, 0}, {0, 1}, {3, 1}, {1, 3}, {2, 2}}));
}

TEST(RectPacker, EmptyRectangles) {
    RectPacker packer;
    PackRect noWidth{5, 5, 0, 10};
    EXPECT_TRUE(packer.Insert(noWidth, 100, 100));
    EXPECT_TRUE(packer.Placed().empty());
    EXPECT_EQ(noWidth.x, 5);

    PackRect noHeight{0, 0, 1, 0};
    EXPECT_TRUE(packer.Insert(noHeight, 100, 100));
    EXPECT_EQ(packer.Placed().size(), 1u);
    PackRect after{0, 0, 1, 1};
    EXPECT_TRUE(packer.Insert(after, 100, 100));
    EXPECT_EQ(after.x, 0);  // the flat rectangle overlaps nothing
    EXPECT_EQ(after.y, 0);
}

TEST(RectPacker, BinCanPassItsLimitsButNotTwiceThem) {
    RectPacker packer;
    PackRect wide{0, 0, 200, 90};
    ASSERT_TRUE(packer.Insert(wide, 130, 80));
    // The width passes the limit of 130 but stays below twice that, 260.
    EXPECT_EQ(packer.BinWidth(), 256);
    EXPECT_GT(packer.BinHeight(), 80);

    RectPacker small;
    PackRect first{0, 0, 10, 10};
    ASSERT_TRUE(small.Insert(first, 100, 100));
    const int w = small.BinWidth(), h = small.BinHeight();
    // One more than twice the limit of 100. The refused call must leave the bin and the placed
    // list as they were.
    PackRect tooWide{0, 0, 201, 10};
    EXPECT_FALSE(small.Insert(tooWide, 100, 100));
    EXPECT_EQ(small.BinWidth(), w);
    EXPECT_EQ(small.BinHeight(), h);
    EXPECT_EQ(small.Placed().size(), 1u);
}

TEST(RectPacker, PlacedRectanglesNeverOverlap) {
    RectPacker packer;
    std::vector<PackRect> placed;
    for (int i = 0; i < 30; ++i) {
        PackRect r{0, 0, 10 + (i * 7) % 23, 8 + (i * 5) % 17};
        if (packer.Insert(r, 512, 512)) placed.push_back(r);
    }
    EXPECT_EQ(placed.size(), 30u);
    for (std::size_t i = 0; i < placed.size(); ++i)
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const PackRect &a = placed[i], &b = placed[j];
            // The comparisons are strict, so rectangles that only share an edge do not count as
            // overlapping.
            const bool overlap = a.x < b.x + b.width && b.x < a.x + a.width &&
                                 a.y < b.y + b.height && b.y < a.y + a.height;
            EXPECT_FALSE(overlap) << i << " " << j;
        }
    packer.Release();
    EXPECT_EQ(packer.BinWidth(), 0);
    EXPECT_TRUE(packer.Corners().empty());
}

}  // namespace
}  // namespace jov::orient
