/*
 * Runs the image operations on small buffers and compares them with plain per-byte rules. The
 * byte-wise operations share one table, which a whole-buffer test and a rectangle test both walk;
 * hole filling is checked against a slow reference written here. Most buffers end at a guard page,
 * so an overrun faults. Random data comes from fixed seeds, so a failure repeats on the next run.
 */
#include "jovsimd/ImageOper.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "GuardedBuffer.h"

namespace {

using Bytes = std::vector<unsigned char>;
using jovsimd::testing::GuardedBuffer;

// Zeros and 255 appear twice in the pool, so bytes that are zero in both sources, equal bytes and
// overflowing sums turn up even in short runs.
Bytes RandomBytes(std::mt19937& rng, std::size_t n) {
    const unsigned char pool[] = {0, 0, 1, 100, 128, 200, 255, 255};
    Bytes v(n);
    for (auto& b : v) b = pool[rng() % 8];
    return v;
}

// One member of the byte-wise family in its two forms, with its per-byte rule.
struct ByteOp {
    const char* name;
    // Arguments are a, b, destination, width and height. Operations with one source ignore b,
    // which lets the tests call all of them alike.
    std::function<void(const ImageOper&, const unsigned char*, const unsigned char*, unsigned char*,
                       int, int)>
        whole;
    std::function<void(const ImageOper&, const unsigned char*, const unsigned char*, unsigned char*,
                       int, JovRectangle)>
        rect;
    // Gives the expected byte. d is the destination byte before the call, needed by SetZeroAs,
    // which builds on it.
    std::function<unsigned char(unsigned char a, unsigned char b, unsigned char d)> rule;
};

// Large enough to reach both limits with the pool: 100 + 200 stops at 255 and 100 - 200 at 0,
// while 255 - 200 gives 55.
constexpr unsigned char kValue = 200;

std::vector<ByteOp> Family() {
    using U = unsigned char;
    // The lambdas choose between overloads that differ in their arguments, a byte or a second
    // source, and a size or a rectangle. In the rules the sums are computed as int, so a + b > 255
    // is tested before the result is narrowed to a byte.
    return {
        {"AddValue",
         [](const ImageOper& o, const U* a, const U*, U* d, int w, int h) {
             o.ImageAdd(a, kValue, d, w, h);
         },
         [](const ImageOper& o, const U* a, const U*, U* d, int s, JovRectangle r) {
             o.ImageAdd(a, kValue, d, s, r);
         },
         [](U a, U, U) { return U(a + kValue > 255 ? 255 : a + kValue); }},
        {"Add",
         [](const ImageOper& o, const U* a, const U* b, U* d, int w, int h) {
             o.ImageAdd(a, b, d, w, h);
         },
         [](const ImageOper& o, const U* a, const U* b, U* d, int s, JovRectangle r) {
             o.ImageAdd(a, b, d, s, r);
         },
         [](U a, U b, U) { return U(a + b > 255 ? 255 : a + b); }},
        {"Subtract",
         [](const ImageOper& o, const U* a, const U* b, U* d, int w, int h) {
             o.ImageSubtract(a, b, d, w, h);
         },
         [](const ImageOper& o, const U* a, const U* b, U* d, int s, JovRectangle r) {
             o.ImageSubtract(a, b, d, s, r);
         },
         [](U a, U b, U) { return U(a > b ? a - b : 0); }},
        {"SubtractValue",
         [](const ImageOper& o, const U* a, const U*, U* d, int w, int h) {
             o.ImageSubtract(a, kValue, d, w, h);
         },
         [](const ImageOper& o, const U* a, const U*, U* d, int s, JovRectangle r) {
             o.ImageSubtract(a, kValue, d, s, r);
         },
         [](U a, U, U) { return U(a > kValue ? a - kValue : 0); }},
        {"And",
         [](const ImageOper& o, const U* a, const U* b, U* d, int w, int h) {
             o.ImageAnd(a, b, d, w, h);
         },
         [](const ImageOper& o, const U* a, const U* b, U* d, int s, JovRectangle r) {
             o.ImageAnd(a, b, d, s, r);
         },
         [](U a, U b, U) { return U(a & b); }},
        {"Or",
         [](const ImageOper& o, const U* a, const U* b, U* d, int w, int h) {
             o.ImageOr(a, b, d, w, h);
         },
         [](const ImageOper& o, const U* a, const U* b, U* d, int s, JovRectangle r) {
             o.ImageOr(a, b, d, s, r);
         },
         [](U a, U b, U) { return U(a | b); }},
        {"Xor",
         [](const ImageOper& o, const U* a, const U* b, U* d, int w, int h) {
             o.ImageXor(a, b, d, w, h);
         },
         [](const ImageOper& o, const U* a, const U* b, U* d, int s, JovRectangle r) {
             o.ImageXor(a, b, d, s, r);
         },
         [](U a, U b, U) { return U(a ^ b); }},
        {"SetZeroAs",
         [](const ImageOper& o, const U* a, const U* b, U* d, int w, int h) {
             o.ImageSetZeroAs(a, b, d, w, h, U{128});
         },
         [](const ImageOper& o, const U* a, const U* b, U* d, int s, JovRectangle r) {
             // Here the value comes before the rectangle; in the other rectangle forms the
             // rectangle follows the step directly.
             o.ImageSetZeroAs(a, b, d, s, U{128}, r);
         },
         [](U a, U b, U d) { return U(a == 0 && b == 0 ? d | 128 : d); }},
    };
}

TEST(ImageOper, WholeBufferFamilyFollowsItsRuleOnEveryLength) {
    const ImageOper oper;
    std::mt19937 rng(3);
    for (const ByteOp& op : Family()) {
        SCOPED_TRACE(op.name);
        // Lengths just below, at and above multiples of 16 cover runs with no full step, with no
        // tail, and with both.
        for (int n : {0, 1, 15, 16, 17, 31, 32, 33, 37, 48}) {
            SCOPED_TRACE(n);
            GuardedBuffer<unsigned char> a(RandomBytes(rng, n)), b(RandomBytes(rng, n));
            // The call overwrites d, so the old bytes are kept apart for the rule.
            const Bytes before = RandomBytes(rng, n);
            GuardedBuffer<unsigned char> d(before);
            op.whole(oper, a.data(), b.data(), d.data(), n, 1);
            for (int i = 0; i < n; ++i) EXPECT_EQ(d[i], op.rule(a[i], b[i], before[i])) << i;
            // In place: destination is the first source.
            GuardedBuffer<unsigned char> same(a.ToVector());
            op.whole(oper, same.data(), b.data(), same.data(), n, 1);
            for (int i = 0; i < n; ++i) {
                // In place the old destination byte is a[i], so it is passed as d too. The
                // untouched a still supplies the inputs, because same has been overwritten.
                EXPECT_EQ(same[i], op.rule(a[i], b[i], a[i])) << i;
            }
        }
    }
}

TEST(ImageOper, RectangleFamilyTouchesOnlyTheRectangle) {
    const ImageOper oper;
    std::mt19937 rng(5);
    constexpr int step = 40, rows = 6;
    // Covers columns 3 to 37 and rows 1 to 4. A width of 35 is two steps of 16 and a tail of 3,
    // with bytes to guard on both sides of each row.
    const JovRectangle rect(3, 1, 35, 4);
    for (const ByteOp& op : Family()) {
        SCOPED_TRACE(op.name);
        GuardedBuffer<unsigned char> a(RandomBytes(rng, step * rows)),
            b(RandomBytes(rng, step * rows));
        const Bytes before = RandomBytes(rng, step * rows);
        GuardedBuffer<unsigned char> d(before);
        op.rect(oper, a.data(), b.data(), d.data(), step, rect);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < step; ++c) {
                const int i = r * step + c;
                const bool in =
                    c >= rect.left && c < rect.GetRight() && r >= rect.top && r < rect.GetBottom();
                // Bytes outside must keep their old value, so a step that runs over the right edge
                // shows up at column 38 or 39.
                EXPECT_EQ(d[i], in ? op.rule(a[i], b[i], before[i]) : before[i]) << r << "," << c;
            }
        }
        // An empty or negative height must write nothing, even though the width is valid.
        for (int height : {0, -1}) {
            GuardedBuffer<unsigned char> untouched(before);
            op.rect(oper, a.data(), b.data(), untouched.data(), step,
                    JovRectangle(0, 0, 8, height));
            EXPECT_EQ(untouched.ToVector(), before);
        }
    }
}

TEST(ImageOper, SaturationAndMaskedWriteExamples) {
    const ImageOper oper;
    unsigned char src[1] = {100}, dst[1] = {0};
    oper.ImageAdd(src, static_cast<unsigned char>(200), dst, 1, 1);
    EXPECT_EQ(dst[0], 255);
    oper.ImageSubtract(src, static_cast<unsigned char>(200), dst, 1, 1);
    EXPECT_EQ(dst[0], 0);

    // 37 bytes: 32 in SIMD steps, 5 one by one; zeros and non-zeros in both.
    Bytes first(37, 0), second(37, 0), dest(37, 1);
    // Index 3 falls in the SIMD steps and 34 in the tail. Each is non-zero in one source alone,
    // which is enough to leave the destination byte at 1.
    first[3] = 9;
    second[34] = 9;
    oper.ImageSetZeroAs(first.data(), second.data(), dest.data(), 37, 1,
                        static_cast<unsigned char>(128));
    // Elsewhere both sources are zero and 1 | 128 gives 129.
    for (int i = 0; i < 37; ++i) EXPECT_EQ(dest[i], i == 3 || i == 34 ? 1 : 129) << i;
}

TEST(ImageOper, SetGrayAsReplacesMatchesInTheRectangle) {
    const ImageOper oper;
    constexpr int step = 20;
    Bytes src(step * 3, 7), dst(step * 3, 1);
    // The rectangle below covers columns 0 to 18 of rows 1 and 2. This match is in its first row,
    // and the one at column 18 is its very last byte.
    src[step + 2] = 50;
    src[step + 19] = 50;  // outside the rectangle
    src[2 * step + 18] = 50;
    oper.ImageSetGrayAs(src.data(), dst.data(), step, 50, 99, JovRectangle(0, 1, 19, 2));
    for (int i = 0; i < step * 3; ++i) {
        EXPECT_EQ(dst[i], i == step + 2 || i == 2 * step + 18 ? 99 : 1) << i;
    }
}

// Reference hole fill: source OR the AND of the neighbours inside the rectangle.
Bytes ReferenceHoleFill(const Bytes& src, const Bytes& dst, int step, JovRectangle r) {
    // Starts from the old destination, so pixels outside the rectangle are expected to stay
    // unchanged.
    Bytes out = dst;
    for (int y = r.top; y < r.GetBottom(); ++y) {
        for (int x = r.left; x < r.GetRight(); ++x) {
            // All bits set is the neutral start for AND.
            unsigned char around = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // Neighbours beyond the rectangle are left out, not taken as zero. A corner
                    // therefore depends on three neighbours and an edge pixel on five.
                    if ((dx || dy) && nx >= r.left && nx < r.GetRight() && ny >= r.top &&
                        ny < r.GetBottom()) {
                        around &= src[ny * step + nx];
                    }
                }
            // Reads come from src and writes go to out, so a filled hole does not help to fill the
            // one next to it.
            out[y * step + x] = src[y * step + x] | around;
        }
    }
    return out;
}

TEST(ImageOper, OnePixelHolesInThreeByThree) {
    const ImageOper oper;
    auto run = [&](Bytes src) {
        // 3 occurs in no expected result, so a pixel that was not written is noticed.
        Bytes dst(9, 3);
        oper.SetOnePixelGray0To255(src.data(), dst.data(), 3, JovRectangle(0, 0, 3, 3));
        return dst;
    };
    const Bytes full(9, 255);
    Bytes middle = full;
    middle[4] = 0;
    EXPECT_EQ(run(middle), full);
    Bytes two = middle;
    // The two zeros are neighbours, so each keeps the other from being filled and the image comes
    // back unchanged.
    two[0] = 0;
    EXPECT_EQ(run(two), two);
    Bytes corner = full;
    // The last pixel has three neighbours, all 255, and is filled although it has no full ring
    // around it.
    corner[8] = 0;
    EXPECT_EQ(run(corner), full);
}

TEST(ImageOper, OnePixelHolesMatchTheReferenceOnRandomImages) {
    const ImageOper oper;
    std::mt19937 rng(9);
    constexpr int step = 45, rows = 7;
    // The rectangles two pixels wide or high have no pixel with eight neighbours. The wider ones
    // start at different columns and have widths that are not multiples of 16, so whole steps and
    // tails both occur.
    const JovRectangle rects[] = {{0, 0, 45, 7}, {1, 1, 2, 2},  {2, 1, 40, 5},
                                  {0, 2, 19, 3}, {5, 0, 33, 2}, {3, 3, 2, 4}};
    for (const JovRectangle& r : rects) {
        SCOPED_TRACE(testing::Message()
                     << r.left << "," << r.top << "," << r.width << "," << r.height);
        Bytes src(step * rows);
        // About five in six pixels are 255, so holes with full surroundings are common, and so are
        // holes that must stay.
        for (auto& b : src) b = rng() % 6 ? 255 : 0;
        GuardedBuffer<unsigned char> s(src), d(Bytes(step * rows, 5));
        oper.SetOnePixelGray0To255(s.data(), d.data(), step, r);
        // The whole buffer is compared, so a write outside the rectangle fails as well.
        EXPECT_EQ(d.ToVector(), ReferenceHoleFill(src, Bytes(step * rows, 5), step, r));
    }
    // Too small to have a border: nothing is written.
    Bytes src(9, 0), dst(9, 5);
    oper.SetOnePixelGray0To255(src.data(), dst.data(), 3, JovRectangle(0, 0, 1, 3));
    oper.SetOnePixelGray0To255(src.data(), dst.data(), 3, JovRectangle(0, 0, 3, 1));
    EXPECT_EQ(dst, Bytes(9, 5));
}

TEST(ImageOper, StartAndEndPositions) {
    const ImageOper oper;
    GuardedBuffer<unsigned char> data(Bytes(40, 0));
    // Index 5 is near the front and 33 near the back, so each search has to pass over the other
    // match's side of the buffer to go wrong.
    data[5] = 9;
    data[33] = 9;
    EXPECT_EQ(oper.GetStartPosition(data.data(), 40, 9), 5);
    EXPECT_EQ(oper.GetEndPosition(data.data(), 40, 9), 33);
    EXPECT_EQ(oper.GetStartPosition(data.data(), 40, 8), -1);
    EXPECT_EQ(oper.GetEndPosition(data.data(), 40, 8), -1);
    // An empty buffer gives -1, the same answer as for a missing value.
    EXPECT_EQ(oper.GetStartPosition(data.data(), 0, 9), -1);
    EXPECT_EQ(oper.GetEndPosition(data.data(), 0, 9), -1);
    // Range forms: inclusive ends, results counted from the buffer start.
    EXPECT_EQ(oper.GetStartPosition(data.data(), 6, 39, 9), 33);
    // The range ends at 32, just before the match at 33, so the last match within it is the one at
    // 5.
    EXPECT_EQ(oper.GetEndPosition(data.data(), 0, 32, 9), 5);
    // Start equal to end is a range of one byte, not an empty one.
    EXPECT_EQ(oper.GetStartPosition(data.data(), 33, 33, 9), 33);
    EXPECT_EQ(oper.GetEndPosition(data.data(), 6, 32, 9), -1);
    // A start behind the end is an empty range and gives -1.
    EXPECT_EQ(oper.GetStartPosition(data.data(), 10, 9, 9), -1);
}

}  // namespace
