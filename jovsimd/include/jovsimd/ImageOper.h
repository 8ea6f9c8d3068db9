#pragma once
// Byte-wise operations on 8-bit grey images in plain byte buffers.
//
// Whole-buffer forms take width and height and treat width * height bytes as
// one run; nothing happens when either is 0 or less. Rectangle forms take a
// row step (bytes from one row to the next, the same for every buffer of the
// call) and a rectangle; pixel (c, r) sits at byte r * step + c, and nothing
// happens when the height is 0 or less. Buffers need no alignment, are not
// validated, and the caller keeps every row of the rectangle inside each of
// them. Source and destination may be the same buffer, except for
// SetOnePixelGray0To255. No operation allocates or reports errors; objects are
// read-only, so calls on different buffers may run at once.
#include "jovsimd/JovRectangle.h"
#include "platform/Export.h"

class JOV_EXPORT ImageOper {
  public:
    ImageOper();
    ~ImageOper();
    ImageOper& operator=(const ImageOper& other);

    // ---- Saturating arithmetic: min(a + b, 255), max(a - b, 0) ----
    void ImageAdd(const unsigned char* source, unsigned char value, unsigned char* destination,
                  int width, int height) const;
    void ImageAdd(const unsigned char* source, unsigned char value, unsigned char* destination,
                  int step, JovRectangle rect) const;
    void ImageAdd(const unsigned char* first, const unsigned char* second,
                  unsigned char* destination, int width, int height) const;
    void ImageAdd(const unsigned char* first, const unsigned char* second,
                  unsigned char* destination, int step, JovRectangle rect) const;
    void ImageSubtract(const unsigned char* first, const unsigned char* second,
                       unsigned char* destination, int width, int height) const;
    void ImageSubtract(const unsigned char* first, const unsigned char* second,
                       unsigned char* destination, int step, JovRectangle rect) const;
    void ImageSubtract(const unsigned char* source, unsigned char value, unsigned char* destination,
                       int width, int height) const;
    void ImageSubtract(const unsigned char* source, unsigned char value, unsigned char* destination,
                       int step, JovRectangle rect) const;

    // ---- Bit operations ----
    void ImageAnd(const unsigned char* first, const unsigned char* second,
                  unsigned char* destination, int width, int height) const;
    void ImageAnd(const unsigned char* first, const unsigned char* second,
                  unsigned char* destination, int step, JovRectangle rect) const;
    void ImageOr(const unsigned char* first, const unsigned char* second,
                 unsigned char* destination, int width, int height) const;
    void ImageOr(const unsigned char* first, const unsigned char* second,
                 unsigned char* destination, int step, JovRectangle rect) const;
    void ImageXor(const unsigned char* first, const unsigned char* second,
                  unsigned char* destination, int width, int height) const;
    void ImageXor(const unsigned char* first, const unsigned char* second,
                  unsigned char* destination, int step, JovRectangle rect) const;

    // ---- Masked writes ----
    /// destination |= value where first and second are both 0.
    void ImageSetZeroAs(const unsigned char* first, const unsigned char* second,
                        unsigned char* destination, int width, int height,
                        unsigned char value) const;
    void ImageSetZeroAs(const unsigned char* first, const unsigned char* second,
                        unsigned char* destination, int step, unsigned char value,
                        JovRectangle rect) const;
    /// destination = value where source equals match.
    void ImageSetGrayAs(const unsigned char* source, unsigned char* destination, int step,
                        unsigned char match, unsigned char value, JovRectangle rect) const;

    // ---- Hole fill ----
    /// destination = source OR (AND of the source neighbours inside the
    /// rectangle) for every pixel of the rectangle: on a 0/255 image a 0 pixel
    /// whose neighbours are all 255 becomes 255. Reads only pixels inside the
    /// rectangle; source and destination must differ. A rectangle narrower or
    /// lower than 2 pixels changes nothing.
    void SetOnePixelGray0To255(const unsigned char* source, unsigned char* destination, int step,
                               JovRectangle rect) const;

    // ---- Searches ----
    /// Lowest index in [begin, end] whose byte equals value, or -1.
    int GetStartPosition(const unsigned char* data, int begin, int end, unsigned char value) const;
    /// Lowest index in [0, count - 1] whose byte equals value, or -1.
    int GetStartPosition(const unsigned char* data, int count, unsigned char value) const;
    /// Highest index in [begin, end] whose byte equals value, or -1.
    int GetEndPosition(const unsigned char* data, int begin, int end, unsigned char value) const;
    /// Highest index in [0, count - 1] whose byte equals value, or -1.
    int GetEndPosition(const unsigned char* data, int count, unsigned char value) const;

  private:
    void SetOnePixelGray0To255FirstLine(const unsigned char* source, unsigned char* destination,
                                        int step, JovRectangle rect) const;
    void SetOnePixelGray0To255LastLine(const unsigned char* source, unsigned char* destination,
                                       int step, JovRectangle rect) const;
    void SetOnePixelGray0To255FirstCol(const unsigned char* source, unsigned char* destination,
                                       int step, JovRectangle rect) const;
    void SetOnePixelGray0To255LastCol(const unsigned char* source, unsigned char* destination,
                                      int step, JovRectangle rect) const;

    // Bytes per SIMD step: 16. Kept for the class layout that callers rely on.
    [[maybe_unused]] int stepBytes_;
};
