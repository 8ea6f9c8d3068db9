#pragma once
// Packs integer rectangles into a bin that starts at 1 x 1 and doubles its
// sides up to the limits given with each rectangle.
#include <vector>

namespace jov::orient {

struct PackRect {
    int x = 0, y = 0;
    int width = 0, height = 0;
};

class RectPacker {
  public:
    struct Corner {
        int x, y;
        bool operator==(const Corner&) const = default;
    };

    RectPacker();
    /// Places rect (writing x and y), growing the bin within the limits; a
    /// width <= 0 counts as placed. False, with the bin as before, when it
    /// fits nowhere.
    bool Insert(PackRect& rect, int maxWidth, int maxHeight);
    /// One attempt in the bin at its current size.
    bool TryPlace(PackRect& rect);
    /// Inserts a corner candidate after those with an equal or smaller x + y.
    void AddCorner(Corner c);
    void Release();

    int BinWidth() const { return binWidth_; }
    int BinHeight() const { return binHeight_; }
    const std::vector<Corner>& Corners() const { return corners_; }
    const std::vector<PackRect>& Placed() const { return placed_; }

  private:
    bool Fits(const Corner& c, int w, int h) const;

    int binX_ = 0, binY_ = 0;
    int binWidth_ = 1, binHeight_ = 1;
    std::vector<PackRect> placed_;
    std::vector<Corner> corners_;
};

}  // namespace jov::orient
