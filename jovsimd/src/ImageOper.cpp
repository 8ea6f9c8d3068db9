/*
 * Applies byte-wise operations to caller-owned image buffers: arithmetic, bit logic, masked
 * writes, a hole fill and value searches. Pixel methods turn their arguments into runs of an
 * offset and a length, and the routine chosen by jovsimd::active processes each run. The width and
 * height overloads treat the image as one run without padding, while the step and rectangle
 * overloads make one run per row. The hole fill divides its rectangle into an interior and four
 * borders, because border pixels have fewer neighbours. Searches take inclusive index ranges and
 * report -1 when nothing matches.
 */
#include "jovsimd/ImageOper.h"

#include <cstddef>
#include <cstdint>

#include "Kernels.h"

namespace {

using jovsimd::Byte;

// Calls run(offset, n) once for the width * height bytes of a whole buffer.
template <typename Run>
void WholeBuffer(int width, int height, Run run) {
    // Testing both sizes matters because two negatives multiply to a positive: -2 by -3 would
    // otherwise ask for a run of 6 bytes.
    if (width <= 0 || height <= 0) return;
    // The width is widened before the multiplication, so where ptrdiff_t has 64 bits a 50000 by
    // 50000 image gives 2,500,000,000 instead of overflowing int.
    run(std::ptrdiff_t{0}, static_cast<std::ptrdiff_t>(width) * height);
}

// Calls run(offset, n) for each row of the rectangle.
template <typename Run>
void EachRow(int step, const JovRectangle& rect, Run run) {
    // An empty rectangle is a no-op. The rectangle is not clipped to the image, so the caller must
    // keep it within the buffer.
    if (rect.height <= 0 || rect.width <= 0) return;
    for (int r = rect.top; r < rect.GetBottom(); ++r) {
        // With step 100, left 10 and top 2, the first run starts at offset 210 and the next at
        // 310. Bytes between the end of one run and the start of the next are not part of any run.
        run(static_cast<std::ptrdiff_t>(r) * step + rect.left,
            static_cast<std::ptrdiff_t>(rect.width));
    }
}

// Byte offset of a pixel. The row is widened first so that row * step is not computed in int.
std::ptrdiff_t At(int step, int column, int row) {
    return static_cast<std::ptrdiff_t>(row) * step + column;
}

// Kernels count from the start of the range they were given, so begin is added back: begin 10 and
// found 3 give index 13. A negative found must be caught first, or -1 would turn into begin - 1.
int RangeResult(std::ptrdiff_t found, int begin) {
    return found < 0 ? -1 : static_cast<int>(begin + found);
}

// Length of [begin, end], 0 when empty, without overflow.
std::ptrdiff_t RangeLength(int begin, int end) {
    // The end is inclusive, hence the + 1: 5 to 5 has length 1 and 5 to 4 has length 0. Widening
    // comes first because 0 to INT_MAX holds one element more than int can express.
    const std::ptrdiff_t n = static_cast<std::ptrdiff_t>(end) - begin + 1;
    return n > 0 ? n : 0;
}

}  // namespace

ImageOper::ImageOper() : stepBytes_(16) {}

ImageOper::~ImageOper() = default;

ImageOper& ImageOper::operator=(const ImageOper& other) = default;

// ---- Saturating arithmetic ----

void ImageOper::ImageAdd(const unsigned char* source, unsigned char value,
                         unsigned char* destination, int width, int height) const {
    // One offset serves source and destination, so a pixel keeps its position. The lambda captures
    // by reference, which is fine because WholeBuffer calls it before returning.
    WholeBuffer(width, height, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::AddValue(source + o, value, destination + o, n);
    });
}

void ImageOper::ImageAdd(const unsigned char* source, unsigned char value,
                         unsigned char* destination, int step, JovRectangle rect) const {
    // The same step and rectangle apply to both buffers. The result lands at the rectangle's own
    // place in destination and is not packed to its start.
    EachRow(step, rect, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::AddValue(source + o, value, destination + o, n);
    });
}

void ImageOper::ImageAdd(const unsigned char* first, const unsigned char* second,
                         unsigned char* destination, int width, int height) const {
    WholeBuffer(width, height, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::Add(first + o, second + o, destination + o, n);
    });
}

void ImageOper::ImageAdd(const unsigned char* first, const unsigned char* second,
                         unsigned char* destination, int step, JovRectangle rect) const {
    // Both inputs and the destination must share one row step, since a single offset is added to
    // the three pointers.
    EachRow(step, rect, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::Add(first + o, second + o, destination + o, n);
    });
}

void ImageOper::ImageSubtract(const unsigned char* first, const unsigned char* second,
                              unsigned char* destination, int width, int height) const {
    // Operand order matters here, unlike in the two-image add: second is passed as the amount to
    // take from first.
    WholeBuffer(width, height, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::Subtract(first + o, second + o, destination + o, n);
    });
}

void ImageOper::ImageSubtract(const unsigned char* first, const unsigned char* second,
                              unsigned char* destination, int step, JovRectangle rect) const {
    EachRow(step, rect, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::Subtract(first + o, second + o, destination + o, n);
    });
}

void ImageOper::ImageSubtract(const unsigned char* source, unsigned char value,
                              unsigned char* destination, int width, int height) const {
    WholeBuffer(width, height, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::SubtractValue(source + o, value, destination + o, n);
    });
}

void ImageOper::ImageSubtract(const unsigned char* source, unsigned char value,
                              unsigned char* destination, int step, JovRectangle rect) const {
    EachRow(step, rect, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::SubtractValue(source + o, value, destination + o, n);
    });
}

// ---- Bit operations ----

void ImageOper::ImageAnd(const unsigned char* first, const unsigned char* second,
                         unsigned char* destination, int width, int height) const {
    WholeBuffer(width, height, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::And(first + o, second + o, destination + o, n);
    });
}

void ImageOper::ImageAnd(const unsigned char* first, const unsigned char* second,
                         unsigned char* destination, int step, JovRectangle rect) const {
    // Working row by row keeps the bytes outside the rectangle out of the runs, including any
    // padding at the row ends.
    EachRow(step, rect, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::And(first + o, second + o, destination + o, n);
    });
}

void ImageOper::ImageOr(const unsigned char* first, const unsigned char* second,
                        unsigned char* destination, int width, int height) const {
    WholeBuffer(width, height, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::Or(first + o, second + o, destination + o, n);
    });
}

void ImageOper::ImageOr(const unsigned char* first, const unsigned char* second,
                        unsigned char* destination, int step, JovRectangle rect) const {
    EachRow(step, rect, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::Or(first + o, second + o, destination + o, n);
    });
}

void ImageOper::ImageXor(const unsigned char* first, const unsigned char* second,
                         unsigned char* destination, int width, int height) const {
    WholeBuffer(width, height, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::Xor(first + o, second + o, destination + o, n);
    });
}

void ImageOper::ImageXor(const unsigned char* first, const unsigned char* second,
                         unsigned char* destination, int step, JovRectangle rect) const {
    EachRow(step, rect, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::Xor(first + o, second + o, destination + o, n);
    });
}

// ---- Masked writes ----

void ImageOper::ImageSetZeroAs(const unsigned char* first, const unsigned char* second,
                               unsigned char* destination, int width, int height,
                               unsigned char value) const {
    WholeBuffer(width, height, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        // The kernel takes value after the length, whereas the arithmetic kernels take it before
        // the destination.
        jovsimd::active::SetZeroAs(first + o, second + o, destination + o, n, value);
    });
}

// Here value comes before the rectangle, while the overload without a rectangle takes it last.
void ImageOper::ImageSetZeroAs(const unsigned char* first, const unsigned char* second,
                               unsigned char* destination, int step, unsigned char value,
                               JovRectangle rect) const {
    EachRow(step, rect, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::SetZeroAs(first + o, second + o, destination + o, n, value);
    });
}

// The two byte parameters have the same type, so swapping match and value at a call site compiles
// without complaint. To process a full image, pass a rectangle at 0, 0 with the image's size.
void ImageOper::ImageSetGrayAs(const unsigned char* source, unsigned char* destination, int step,
                               unsigned char match, unsigned char value, JovRectangle rect) const {
    EachRow(step, rect, [&](std::ptrdiff_t o, std::ptrdiff_t n) {
        jovsimd::active::SetGrayAs(source + o, destination + o, n, match, value);
    });
}

// ---- Hole fill ----

void ImageOper::SetOnePixelGray0To255(const unsigned char* source, unsigned char* destination,
                                      int step, JovRectangle rect) const {
    // The corner formulas read one column and one row further in, so a rectangle one pixel wide or
    // high would make them read outside it. Such a rectangle leaves destination unchanged.
    if (rect.width < 2 || rect.height < 2) return;
    SetOnePixelGray0To255FirstLine(source, destination, step, rect);
    // Interior rows, without their first and last pixel.
    for (int r = rect.top + 1; r < rect.GetBottom() - 1; ++r) {
        // For a 5 by 4 rectangle at 0, 0 with step 8, the runs start at offsets 9 and 17 and cover
        // 3 pixels each.
        const std::ptrdiff_t o = At(step, rect.left + 1, r);
        // Neighbours come from source and results go to destination. The buffers must not overlap,
        // or pixels already filled would count as neighbours of later ones.
        jovsimd::active::HoleFillInterior(source + o - step, source + o, source + o + step,
                                          destination + o, rect.width - 2);
    }
    // The row passes leave out the corners and the column passes include them, so the five parts
    // cover the rectangle without writing a pixel twice. With separate buffers their order does
    // not matter.
    SetOnePixelGray0To255LastLine(source, destination, step, rect);
    SetOnePixelGray0To255FirstCol(source, destination, step, rect);
    SetOnePixelGray0To255LastCol(source, destination, step, rect);
}

void ImageOper::SetOnePixelGray0To255FirstLine(const unsigned char* source,
                                               unsigned char* destination, int step,
                                               JovRectangle rect) const {
    // The kernel receives the top row and the row below it; nothing above the rectangle is read.
    const std::ptrdiff_t o = At(step, rect.left + 1, rect.top);
    jovsimd::active::HoleFillEdgeRow(source + o, source + o + step, destination + o,
                                     rect.width - 2);
}

void ImageOper::SetOnePixelGray0To255LastLine(const unsigned char* source,
                                              unsigned char* destination, int step,
                                              JovRectangle rect) const {
    // GetBottom() is one past the last row. The inner neighbour row now lies above, hence the
    // minus step.
    const std::ptrdiff_t o = At(step, rect.left + 1, rect.GetBottom() - 1);
    jovsimd::active::HoleFillEdgeRow(source + o, source + o - step, destination + o,
                                     rect.width - 2);
}

void ImageOper::SetOnePixelGray0To255FirstCol(const unsigned char* source,
                                              unsigned char* destination, int step,
                                              JovRectangle rect) const {
    const int c = rect.left, top = rect.top, bottom = rect.GetBottom() - 1;
    auto s = [&](int col, int row) { return source[At(step, col, row)]; };
    // Corners: the three neighbours inside the rectangle.
    destination[At(step, c, top)] = s(c, top) | (s(c + 1, top) & s(c + 1, top + 1) & s(c, top + 1));
    // The five neighbours inside the rectangle are ANDed, and the result is ORed into the pixel. A
    // 0 pixel becomes 255 if all five are 255 and stays 0 if one of them is 0. The logic is
    // bitwise, so other gray values mix: 240 & 15 contributes 0.
    for (int r = top + 1; r < bottom; ++r) {
        destination[At(step, c, r)] =
            s(c, r) | (s(c, r - 1) & s(c + 1, r - 1) & s(c + 1, r) & s(c + 1, r + 1) & s(c, r + 1));
    }
    // With height 2 the loop above does not run, and the two corner writes cover the whole column.
    destination[At(step, c, bottom)] =
        s(c, bottom) | (s(c + 1, bottom) & s(c + 1, bottom - 1) & s(c, bottom - 1));
}

void ImageOper::SetOnePixelGray0To255LastCol(const unsigned char* source,
                                             unsigned char* destination, int step,
                                             JovRectangle rect) const {
    // GetRight() is exclusive, so the last column is one less. This mirrors the first column, with
    // inner neighbours at c - 1.
    const int c = rect.GetRight() - 1, top = rect.top, bottom = rect.GetBottom() - 1;
    auto s = [&](int col, int row) { return source[At(step, col, row)]; };
    destination[At(step, c, top)] = s(c, top) | (s(c - 1, top) & s(c - 1, top + 1) & s(c, top + 1));
    for (int r = top + 1; r < bottom; ++r) {
        destination[At(step, c, r)] =
            s(c, r) | (s(c, r - 1) & s(c - 1, r - 1) & s(c - 1, r) & s(c - 1, r + 1) & s(c, r + 1));
    }
    destination[At(step, c, bottom)] =
        s(c, bottom) | (s(c - 1, bottom) & s(c - 1, bottom - 1) & s(c, bottom - 1));
}

// ---- Searches ----

int ImageOper::GetStartPosition(const unsigned char* data, int begin, int end,
                                unsigned char value) const {
    const std::ptrdiff_t n = RangeLength(begin, end);
    if (n == 0) return -1;
    // The pointer is moved to begin, so the kernel's answer is relative: a match at data[7] with
    // begin 4 comes back as 3 and is returned as 7.
    return RangeResult(jovsimd::active::FindFirst(data + begin, n, value), begin);
}

int ImageOper::GetStartPosition(const unsigned char* data, int count, unsigned char value) const {
    // Rejecting a count of 0 or less first also keeps count - 1 from overflowing at INT_MIN.
    if (count <= 0) return -1;
    return GetStartPosition(data, 0, count - 1, value);
}

int ImageOper::GetEndPosition(const unsigned char* data, int begin, int end,
                              unsigned char value) const {
    const std::ptrdiff_t n = RangeLength(begin, end);
    if (n == 0) return -1;
    // The last match is still measured forwards from begin, not backwards from end, so the same
    // conversion applies.
    return RangeResult(jovsimd::active::FindLast(data + begin, n, value), begin);
}

int ImageOper::GetEndPosition(const unsigned char* data, int count, unsigned char value) const {
    if (count <= 0) return -1;
    return GetEndPosition(data, 0, count - 1, value);
}
