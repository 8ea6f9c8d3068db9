/*
 * Checks that default cells are equal whatever their x or mark, that placed cells compare
 * position, indices and mark, and that CellLessByRow sorts by y before x.
 */
#include "core/Cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace JovSupport {
namespace {

TEST(Cell, EqualityOfEmptyAndPlacedCells) {
    Cell emptyA, emptyB;
    emptyA.x = 4;
    emptyB.mark = 1;
    EXPECT_TRUE(emptyA == emptyB);
    const Cell placed(RHVector3(1, 2, 0), 3, 4);
    EXPECT_FALSE(emptyA == placed);
    EXPECT_FALSE(placed == emptyA);
    // The shift of 0.000004 lies within the tolerance of the position comparison.
    Cell same(RHVector3(1.000004, 2, 0), 3, 4);
    EXPECT_TRUE(placed == same);
    same.mark = 1;
    EXPECT_FALSE(placed == same);
    EXPECT_FALSE(placed == Cell(RHVector3(1, 2, 0), 3, 5));
}

TEST(Cell, RowKeySortsRowByRow) {
    std::vector<Cell> cells = {Cell({}, 0, 1), Cell({}, 999, 0), Cell({}, 5, 0)};
    std::sort(cells.begin(), cells.end(), CellLessByRow);
    EXPECT_EQ(cells[0].x, 5);
    EXPECT_EQ(cells[1].x, 999);
    EXPECT_EQ(cells[2].y, 1);
}

}  // namespace
}  // namespace JovSupport
