/*
 * Checks the axis-aligned box that other geometry code grows point by point. A new box holds
 * inverted sentinel corners, so the first point expanded or box merged replaces them, and IsEmpty
 * reports that state. The tests go from that start through Expand and Merge to the sizes, and then
 * to empty boxes that are merged or moved.
 */
#include "Engine/Model/BoundingBox.h"

#include <QList>

#include <gtest/gtest.h>

TEST(BoundingBox, StartsEmptyWithTheSentinelCorners) {
    const BoundingBox box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.GetMax(), QVector3D(-9999999, -9999999, -9999999));
    EXPECT_EQ(box.GetMin(), QVector3D(9999999, 9999999, 9999999));
}

TEST(BoundingBox, ExpandMergeAndSizes) {
    struct Case {
        const char* name;
        QList<QVector3D> points;
        QVector3D max, min;
    };
    const Case cases[] = {
        {"one point", {{1, 2, 3}}, {1, 2, 3}, {1, 2, 3}},
        {"two corners", {{1, 2, 3}, {-1, 5, 0}}, {1, 5, 3}, {-1, 2, 0}},
        {"inside point", {{0, 0, 0}, {4, 4, 4}, {2, 1, 3}}, {4, 4, 4}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        BoundingBox box;
        for (const QVector3D& p : c.points) box.Expand(p);
        EXPECT_EQ(box.GetMax(), c.max) << c.name;
        EXPECT_EQ(box.GetMin(), c.min) << c.name;
        BoundingBox merged;
        merged.Merge(box);
        EXPECT_EQ(merged, box) << c.name << ": merging into an empty box copies";
    }
    BoundingBox box({4, 6, 8}, {0, 2, 4});
    EXPECT_EQ(box.GetHalfSize(), QVector3D(2, 2, 2));
    EXPECT_FLOAT_EQ(box.SizeX(), 4);
    EXPECT_FLOAT_EQ(box.SizeY(), 4);
    EXPECT_FLOAT_EQ(box.SizeZ(), 4);
    EXPECT_EQ(box.ToRectF(), QRectF(0, 2, 4, 4));
    EXPECT_EQ(box.GetMaxVector4(), QVector4D(4, 6, 8, 1));
    // The point is divided by its w first: (20, 2, 4, 2) becomes (10, 1, 2), so the largest x
    // rises from 4 to 10, not 20.
    box.ExpandHomogeneous(QVector4D(20, 2, 4, 2));
    EXPECT_FLOAT_EQ(box.GetMax().x(), 10);
}

TEST(BoundingBox, AnEmptyBoxIsNeutralWhenMergedOrMoved) {
    BoundingBox box({1, 1, 1}, {0, 0, 0});
    // Merged as plain corners, the sentinels lose each comparison.
    box.Merge(BoundingBox());
    EXPECT_EQ(box, BoundingBox({1, 1, 1}, {0, 0, 0}));
    EXPECT_TRUE(BoundingBox().Translated({5, 5, 5}).IsEmpty());
    EXPECT_EQ(box.Translated({1, 2, 3}), BoundingBox({2, 3, 4}, {1, 2, 3}));
}
