/*
 * Places rectangles without overlap at candidate corners, trying those with the smallest x + y
 * first. Insert drives the work: it calls TryPlace at the current bin size and again after each
 * enlargement, and Fits judges each corner. A placed rectangle uses up its corner and adds two
 * more, so the corners, the placed rectangles and the bin sides carry over from one Insert to the
 * next.
 */
#include "RectPacker.h"

#include <algorithm>
#include <climits>

namespace jov::orient {
namespace {
int Doubled(int side) {
    return side > INT_MAX / 2 ? INT_MAX : side * 2;
}
}  // namespace

RectPacker::RectPacker() {
    corners_.push_back({0, 0});
}

bool RectPacker::Fits(const Corner& c, int w, int h) const {
    const long long right = static_cast<long long>(c.x) + w, top = static_cast<long long>(c.y) + h;
    if (c.x < binX_ || c.y < binY_ || right > static_cast<long long>(binX_) + binWidth_ ||
        top > static_cast<long long>(binY_) + binHeight_)
        return false;
    // An empty rectangle covers nothing, so lying inside the bin is enough.
    if (w <= 0 || h <= 0) return true;
    for (const PackRect& q : placed_) {
        if (q.width <= 0 || q.height <= 0) continue;
        // Strict comparisons let rectangles share an edge: one ending at x 30 leaves room for the
        // next at 30.
        if (right > q.x && c.x < static_cast<long long>(q.x) + q.width && top > q.y &&
            c.y < static_cast<long long>(q.y) + q.height)
            return false;
    }
    return true;
}

bool RectPacker::TryPlace(PackRect& rect) {
    const int w = std::max(rect.width, 0), h = std::max(rect.height, 0);
    for (std::size_t i = 0; i < corners_.size(); ++i) {
        const Corner c = corners_[i];
        if (!Fits(c, w, h)) continue;
        rect = PackRect{c.x, c.y, w, h};
        corners_.erase(corners_.begin() + static_cast<std::ptrdiff_t>(i));
        placed_.push_back(rect);
        AddCorner({rect.x, rect.y + h});
        AddCorner({rect.x + w, rect.y});
        return true;
    }
    return false;
}

void RectPacker::AddCorner(Corner c) {
    const long long sum = static_cast<long long>(c.x) + c.y;
    auto it = std::find_if(corners_.begin(), corners_.end(), [sum](const Corner& o) {
        return static_cast<long long>(o.x) + o.y > sum;
    });
    corners_.insert(it, c);
}

bool RectPacker::Insert(PackRect& rect, int maxWidth, int maxHeight) {
    if (rect.width <= 0) return true;
    const int w0 = binWidth_, h0 = binHeight_;
    if (TryPlace(rect)) return true;
    for (;;) {
        const int w = binWidth_, h = binHeight_;
        if (w >= maxWidth && h >= maxHeight) {
            binWidth_ = w0, binHeight_ = h0;
            return false;
        }
        bool widthFirst;
        if (w >= maxWidth)
            widthFirst = false;
        else if (w < h)
            widthFirst = true;
        else if (w > h)
            widthFirst = false;
        else
            widthFirst = rect.width >= rect.height;
        // Growth is tried on one side, then on the other alone, then on both. For 30 x 20 in an
        // empty 16 x 16 bin with larger limits, 32 x 16 is too low and 16 x 32 too narrow, so 32 x
        // 32 is kept.
        if (widthFirst)
            binWidth_ = Doubled(w);
        else
            binHeight_ = Doubled(h);
        if (TryPlace(rect)) return true;

        binWidth_ = w, binHeight_ = h;
        if (widthFirst ? h < maxHeight : w < maxWidth) {
            if (widthFirst)
                binHeight_ = Doubled(h);
            else
                binWidth_ = Doubled(w);
            if (TryPlace(rect)) return true;
        }

        binWidth_ = w < maxWidth ? Doubled(w) : w;
        binHeight_ = h < maxHeight ? Doubled(h) : h;
        if (TryPlace(rect)) return true;
        if (binWidth_ == w && binHeight_ == h) {  // no side could grow
            binWidth_ = w0, binHeight_ = h0;
            return false;
        }
    }
}

// With no corner left and sides of 0, which doubling keeps at 0, a released packer finds no place
// for a rectangle of positive width.
void RectPacker::Release() {
    placed_.clear();
    placed_.shrink_to_fit();
    corners_.clear();
    corners_.shrink_to_fit();
    binWidth_ = binHeight_ = 0;
}

}  // namespace jov::orient
