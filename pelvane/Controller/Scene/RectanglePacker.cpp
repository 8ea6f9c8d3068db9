/*
 * Packs rectangles greedily: a list of anchors holds the points where the next one may go, and
 * each placed rectangle uses up one anchor and adds two. Init must come first, as it sets the bin
 * and the first anchor. InsertGrowing repeats Insert with larger bins, while placed rectangles and
 * anchors stay as they are. The result depends on the order in which rectangles are given, for
 * nothing placed is moved again.
 */
#include "Controller/Scene/RectanglePacker.h"

#include <algorithm>
#include <limits>

namespace {
// Doubles a bin side; a side of 0 (a cleared bin) grows to 1 and a side
// saturates instead of wrapping, so growth always reaches the maximum.
int Doubled(int side) {
    if (side <= 0) return 1;
    if (side > std::numeric_limits<int>::max() / 2) return std::numeric_limits<int>::max();
    return 2 * side;
}

// Strict comparisons let edges touch, and a rectangle without area overlaps nothing.
bool Overlap(const PackedRect& a, const PackedRect& b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
}  // namespace

void RectanglePacker::Init(int width, int height) {
    usedRects_.clear();
    anchors_.clear();
    bin_ = Bin{0, 0, std::max(width, 0), std::max(height, 0)};
    anchors_.append(QPoint(0, 0));
}

bool RectanglePacker::Fits(const PackedRect& c) const {
    // In 64 bits: a far anchor plus a wide rectangle must not wrap around.
    const auto right = std::int64_t(c.x) + c.width;
    const auto top = std::int64_t(c.y) + c.height;
    // The bounds are tested before Overlap, which adds in 32 bits: a candidate that passes here
    // has sums within the bin's.
    if (c.x < bin_.x || c.y < bin_.y || right > std::int64_t(bin_.x) + bin_.width ||
        top > std::int64_t(bin_.y) + bin_.height) {
        return false;
    }
    return std::none_of(usedRects_.begin(), usedRects_.end(),
                        [&](const PackedRect& used) { return Overlap(c, used); });
}

bool RectanglePacker::Insert(PackedRect& r) {
    for (int a = 0; a < anchors_.size(); ++a) {
        const QPoint p = anchors_[a];
        PackedRect candidate = r;
        candidate.x = p.x();
        candidate.y = p.y();
        candidate.width = std::max(r.width, 0);
        candidate.height = std::max(r.height, 0);
        if (!Fits(candidate)) continue;
        // Only a successful fit uses up the anchor; after a failure the list is unchanged and can
        // be tried again in a larger bin.
        anchors_.remove(a);

        // i and j are the first blocked steps to the left and down, or one past the full way when
        // nothing blocks, so the free runs are i - 1 and j - 1. From (30, 20), blocked at step 6
        // to the left and free downwards, i is 6 and j is 21: y goes to 0 and x stays 30. A tie
        // moves x.
        int i = candidate.x + 1;
        for (int step = 1; step <= candidate.x; ++step) {
            PackedRect slid = candidate;
            slid.x -= step;
            if (!Fits(slid)) {
                i = step;
                break;
            }
        }
        int j = candidate.y + 1;
        for (int step = 1; step <= candidate.y; ++step) {
            PackedRect slid = candidate;
            slid.y -= step;
            if (!Fits(slid)) {
                j = step;
                break;
            }
        }
        r.x = candidate.x;
        r.y = candidate.y;
        if (j > i) {
            r.y -= j - 1;
        } else {
            r.x -= i - 1;
        }
        usedRects_.append(r);
        // After a 40 x 30 rectangle at the origin the new anchors are (0, 30) and (40, 0).
        AddAnchor(QPoint(r.x, r.y + r.height));
        AddAnchor(QPoint(r.x + r.width, r.y));
        return true;
    }
    return false;
}

bool RectanglePacker::InsertGrowing(PackedRect& r, int maxWidth, int maxHeight) {
    if (r.width <= 0) return true;
    const int w0 = bin_.width;
    const int h0 = bin_.height;
    // The bin never reaches past the maxima: what it holds lies within them.
    maxWidth = std::max(maxWidth, 0);
    maxHeight = std::max(maxHeight, 0);
    bin_.width = std::min(w0, maxWidth);
    bin_.height = std::min(h0, maxHeight);
    if (Insert(r)) return true;
    auto grown = [](int side, int maximum) { return std::min(Doubled(side), maximum); };
    // Each pass tries one side doubled, then the other instead, then both. For a 60 x 40
    // rectangle, a bin of 100 x 100 and maxima of 200 x 150 that is 200 x 100, 100 x 150 and 200 x
    // 150; the next pass finds both maxima reached and gives up.
    for (;;) {
        const int w = bin_.width;
        const int h = bin_.height;
        bool widthDoubled = false;
        if (w < maxWidth) {
            if (w < h || (w == h && r.width >= r.height)) {
                bin_.width = grown(w, maxWidth);
                widthDoubled = true;
            } else {
                bin_.height = grown(h, maxHeight);
            }
        } else {
            if (h >= maxHeight) {
                bin_.width = w0;
                bin_.height = h0;
                return false;
            }
            bin_.height = grown(h, maxHeight);
        }
        if (Insert(r)) return true;

        // The other dimension doubled instead of the first one.
        if (widthDoubled) {
            bin_.width = w;
            if (h < maxHeight) bin_.height = grown(h, maxHeight);
        } else {
            bin_.height = h;
            if (w < maxWidth) bin_.width = grown(w, maxWidth);
        }
        // When the other side is already at its maximum the bin is back at the size that failed
        // before, so that try is skipped.
        if ((bin_.width != w || bin_.height != h) && Insert(r)) return true;

        bin_.width = w < maxWidth ? grown(w, maxWidth) : w;
        bin_.height = h < maxHeight ? grown(h, maxHeight) : h;
        if (Insert(r)) return true;
    }
}

// The place in the list matters because Insert takes the first anchor that fits. A point of sum 20
// added to sums 30 and 40 gives 30, 20, 40.
void RectanglePacker::AddAnchor(const QPoint& point) {
    const int sum = point.x() + point.y();
    for (int i = 0; i < anchors_.size(); ++i) {
        if (sum < anchors_[i].x() + anchors_[i].y()) {
            anchors_.insert(i + 1, point);
            return;
        }
    }
    anchors_.append(point);
}

// With no anchor left, Insert fails until Init or AddAnchor supplies one. The bin's height is
// kept.
void RectanglePacker::Clear() {
    anchors_.clear();
    usedRects_.clear();
    bin_.width = 0;
}
