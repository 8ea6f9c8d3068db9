#include "Controller/Scene/RectanglePacker.h"

#include <QList>
#include <QRect>
#include <QSize>

#include <gtest/gtest.h>

namespace {
PackedRect Rect(int w, int h, const char* name = "") {
    PackedRect r;
    r.width = w;
    r.height = h;
    r.name = QString::fromLatin1(name);
    return r;
}

PackedRect At(int x, int y, int w, int h) {
    PackedRect r = Rect(w, h);
    r.x = x;
    r.y = y;
    return r;
}
}  // namespace

TEST(RectanglePacker, TheFirstRectangleGrowsTheBinByDoublingUntilItFits) {
    // 2x1, 1x2, 2x2, 4x2, 2x4, 4x4, 8x4, 4x8, 8x8, 16x8, 8x16, 16x16, then
    // 32x16 holds 20 x 10.
    RectanglePacker packer;
    packer.Init(1, 1);
    PackedRect r = Rect(20, 10, "{a}");
    ASSERT_TRUE(packer.InsertGrowing(r, 63, 39));
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(packer.GetBin().width, 32);
    EXPECT_EQ(packer.GetBin().height, 16);
    ASSERT_EQ(packer.UsedRects().size(), 1);
    EXPECT_EQ(packer.UsedRects()[0].name, "{a}");
    // The corner above is tried before the corner to the right.
    EXPECT_EQ(packer.Anchors(), (QVector<QPoint>{{0, 10}, {20, 0}}));

    // Tall first: the height grows first once the bin is square.
    packer.Init(1, 1);
    PackedRect tall = Rect(10, 20);
    ASSERT_TRUE(packer.InsertGrowing(tall, 63, 39));
    EXPECT_EQ(packer.GetBin().width, 16);
    EXPECT_EQ(packer.GetBin().height, 32);
}

TEST(RectanglePacker, AnAnchorGoesRightAfterTheFirstWithALargerSum) {
    RectanglePacker packer;
    packer.Init(64, 64);
    PackedRect r = Rect(20, 10);
    ASSERT_TRUE(packer.Insert(r));
    packer.AddAnchor(QPoint(3, 1));
    EXPECT_EQ(packer.Anchors(), (QVector<QPoint>{{0, 10}, {3, 1}, {20, 0}}));
    packer.AddAnchor(QPoint(40, 40));
    EXPECT_EQ(packer.Anchors().last(), QPoint(40, 40)) << "no larger sum: appended";
}

TEST(RectanglePacker, FitsInsideTheBinWithoutOverlapTouchingAllowed) {
    RectanglePacker packer;
    packer.Init(10, 10);
    PackedRect first = Rect(5, 5);
    ASSERT_TRUE(packer.Insert(first));
    const struct {
        PackedRect candidate;
        bool fits;
    } cases[] = {
        {At(5, 0, 5, 5), true},    // touches the right edge of the first
        {At(0, 5, 5, 5), true},    // touches its top
        {At(4, 4, 2, 2), false},   // overlaps its corner
        {At(6, 6, 5, 4), false},   // sticks out of the bin
        {At(-1, 6, 2, 2), false},  // left of the bin
        {At(2, 2, 0, 3), true},    // no width: overlaps nothing
        {At(10, 10, 0, 0), true},  // empty, on the far corner
    };
    for (const auto& c : cases) {
        EXPECT_EQ(packer.Fits(c.candidate), c.fits)
            << c.candidate.x << "," << c.candidate.y << " " << c.candidate.width << "x"
            << c.candidate.height;
    }
}

TEST(RectanglePacker, APlacedRectangleSlidesAlongTheLongerFreeRunTowardsTheOrigin) {
    // A far anchor is added by hand, a 10 x 10 (or 1 x 1) block is placed
    // at the origin, then a small rectangle goes to the far anchor first
    // (it sorts before the block's corners) and slides.
    const struct {
        QPoint far;
        int block;
        int size;
        QPoint expected;
        const char* why;
    } cases[] = {
        {{30, 20}, 5, 4, {0, 20}, "free runs 31 along x, 21 along y: slides along x"},
        {{20, 30}, 5, 4, {20, 0}, "free runs 21 along x, 31 along y: slides along y"},
        {{20, 2}, 10, 4, {10, 2}, "stops at the edge of the block"},
        {{3, 3}, 1, 2, {0, 3}, "equal runs: slides along x"},
    };
    for (const auto& c : cases) {
        RectanglePacker packer;
        packer.Init(64, 64);
        packer.AddAnchor(c.far);
        PackedRect block = Rect(c.block, c.block);
        ASSERT_TRUE(packer.Insert(block));
        ASSERT_EQ(QPoint(block.x, block.y), QPoint(0, 0));
        ASSERT_EQ(packer.Anchors().first(), c.far);
        PackedRect r = Rect(c.size, c.size);
        ASSERT_TRUE(packer.Insert(r));
        EXPECT_EQ(QPoint(r.x, r.y), c.expected) << c.why;
        EXPECT_EQ(packer.UsedRects().last().x, c.expected.x());
    }
}

TEST(RectanglePacker, ZeroWidthIsAcceptedAndTooLargeRestoresTheBin) {
    RectanglePacker packer;
    packer.Init(1, 1);
    PackedRect none = Rect(0, 10);
    EXPECT_TRUE(packer.InsertGrowing(none, 63, 39));
    EXPECT_TRUE(packer.UsedRects().isEmpty());

    PackedRect fits = Rect(10, 10);
    ASSERT_TRUE(packer.InsertGrowing(fits, 63, 39));
    const RectanglePacker::Bin before = packer.GetBin();
    PackedRect huge = Rect(100, 100);
    EXPECT_FALSE(packer.InsertGrowing(huge, 63, 39));
    EXPECT_EQ(packer.GetBin().width, before.width);
    EXPECT_EQ(packer.GetBin().height, before.height);
    EXPECT_EQ(packer.UsedRects().size(), 1);

    // Beside the 10 x 10 within 63 x 39 there is no room for 60 x 30: the
    // bin stops at the maxima, not at a power of two past them.
    PackedRect wide = Rect(60, 30);
    EXPECT_FALSE(packer.InsertGrowing(wide, 63, 39));
    EXPECT_EQ(packer.GetBin().width, before.width);
    EXPECT_EQ(packer.GetBin().height, before.height);
    EXPECT_EQ(packer.UsedRects().size(), 1);

    packer.Clear();
    EXPECT_EQ(packer.GetBin().width, 0);
    EXPECT_TRUE(packer.Anchors().isEmpty());
    PackedRect after = Rect(3, 3);
    EXPECT_FALSE(packer.InsertGrowing(after, 63, 39)) << "a cleared packer has no anchors";
}

TEST(RectanglePacker, AGrowthPastThePlateGivesWayToTheOtherDirection) {
    // Rectangles that fit side by side within 63 x 39 end there, although
    // the first doubling would have stacked them past the maximum.
    struct Case {
        QList<QSize> sizes;
        const char* what;
    } cases[] = {
        {{{18, 29}, {18, 29}}, "stacked 58 deep"},
        {{{18, 29}, {18, 29}, {18, 29}}, "three in a row"},
        {{{29, 18}, {29, 18}}, "one above the other fits"},
        {{{20, 10}, {20, 10}, {20, 10}, {20, 10}}, "small ones"},
    };
    for (const Case& c : cases) {
        RectanglePacker packer;
        packer.Init(1, 1);
        for (const QSize& size : c.sizes) {
            PackedRect r = Rect(size.width(), size.height());
            ASSERT_TRUE(packer.InsertGrowing(r, 63, 39)) << c.what;
        }
        const QVector<PackedRect> used = packer.UsedRects();
        ASSERT_EQ(used.size(), c.sizes.size());
        for (int i = 0; i < used.size(); ++i) {
            EXPECT_LE(used[i].x + used[i].width, 63) << c.what << " #" << i;
            EXPECT_LE(used[i].y + used[i].height, 39) << c.what << " #" << i;
            for (int j = 0; j < i; ++j) {
                const QRect a(used[i].x, used[i].y, used[i].width, used[i].height);
                const QRect b(used[j].x, used[j].y, used[j].width, used[j].height);
                EXPECT_FALSE(a.intersects(b)) << c.what << ": #" << i << " overlaps #" << j;
            }
        }
    }
    // Past the plate both ways, the second is refused.
    RectanglePacker packer;
    packer.Init(1, 1);
    PackedRect first = Rect(40, 30);
    ASSERT_TRUE(packer.InsertGrowing(first, 63, 39));
    PackedRect second = Rect(40, 30);
    EXPECT_FALSE(packer.InsertGrowing(second, 63, 39));
    EXPECT_EQ(packer.UsedRects().size(), 1);
}

TEST(RectanglePacker, NothingIsPlacedPastTheMaximaAndTheBinNeverGrowsPastThem) {
    // Footprints of a 64 x 40 plate's models in whole millimetres, the
    // maxima the plate itself.
    struct Case {
        QList<QSize> sizes;
        int placed;
        const char* what;
    } cases[] = {
        {{{36, 36}, {7, 6}}, 2, "the second beside the first, not on top past the depth"},
        {{{64, 40}}, 1, "exactly as large as the plate"},
        {{{64, 40}, {1, 1}}, 1, "a full plate refuses the next"},
        {{{54, 40}, {6, 6}}, 2, "beside one as deep as the plate"},
        {{{65, 10}}, 0, "a millimetre too wide"},
        {{{30, 20}, {30, 20}, {30, 20}, {30, 20}}, 4, "four in two rows"},
        {{{33, 21}, {33, 21}}, 1, "two that fit neither way"},
    };
    for (const Case& c : cases) {
        RectanglePacker packer;
        packer.Init(1, 1);
        int placed = 0;
        for (const QSize& size : c.sizes) {
            PackedRect r = Rect(size.width(), size.height());
            placed += packer.InsertGrowing(r, 64, 40);
            EXPECT_LE(packer.GetBin().width, 64) << c.what;
            EXPECT_LE(packer.GetBin().height, 40) << c.what;
        }
        EXPECT_EQ(placed, c.placed) << c.what;
        for (const PackedRect& r : packer.UsedRects()) {
            EXPECT_LE(r.x + r.width, 64) << c.what;
            EXPECT_LE(r.y + r.height, 40) << c.what;
        }
    }
    // A bin already past the maxima (a larger Init) is cut down to them
    // before the first try: the corner above, past the depth, is not used.
    RectanglePacker packer;
    packer.Init(64, 64);
    PackedRect cone = Rect(36, 36);
    ASSERT_TRUE(packer.InsertGrowing(cone, 64, 40));
    PackedRect nut = Rect(7, 6);
    ASSERT_TRUE(packer.InsertGrowing(nut, 64, 40));
    EXPECT_EQ(QPoint(nut.x, nut.y), QPoint(36, 0));
    EXPECT_EQ(packer.GetBin().height, 40);
}
