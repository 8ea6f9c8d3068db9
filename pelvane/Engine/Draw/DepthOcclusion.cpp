/*
 * Decides whether a box is hidden by comparing its nearest depth with the farthest occluder depth
 * over its screen rectangle. The constructor reduces the depth image to a pyramid of maxima, down
 * to 1 x 1. IsHidden projects the eight corners to a pixel rectangle, and Farthest looks that up
 * in the pyramid. A coarse texel can only raise the farthest depth, so it may let a hidden box
 * count as shown, but not the reverse.
 */
#include "Engine/Draw/DepthOcclusion.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// A clip w at or below this counts as at the eye.
constexpr double kMinW = 1e-6;
}  // namespace

DepthOcclusion::DepthOcclusion(const QMatrix4x4& projectionView, int width, int height,
                               std::vector<float> depth)
    : projectionView_(projectionView), width_(std::max(0, width)), height_(std::max(0, height)) {
    // A depth vector of another size leaves levels_ empty, which IsHidden treats as no occluders.
    if (width_ == 0 || height_ == 0 || depth.size() != std::size_t(width_) * height_) return;
    levels_.push_back({width_, height_, std::move(depth)});
    while (levels_.back().width > 1 || levels_.back().height > 1) {
        // This reference points into levels_, so it must not be used after the push_back below,
        // which may reallocate.
        const Level& fine = levels_.back();
        // Rounding up keeps an odd last column or row: width 5 gives 3, and coarse texel 2 reads
        // column 4 twice because x1 is clamped.
        Level coarse{(fine.width + 1) / 2, (fine.height + 1) / 2, {}};
        coarse.depth.resize(std::size_t(coarse.width) * coarse.height);
        for (int y = 0; y < coarse.height; ++y) {
            const int y0 = 2 * y;
            const int y1 = std::min(y0 + 1, fine.height - 1);
            for (int x = 0; x < coarse.width; ++x) {
                const int x0 = 2 * x;
                const int x1 = std::min(x0 + 1, fine.width - 1);
                const float* row0 = &fine.depth[std::size_t(y0) * fine.width];
                const float* row1 = &fine.depth[std::size_t(y1) * fine.width];
                coarse.depth[std::size_t(y) * coarse.width + x] =
                    std::max(std::max(row0[x0], row0[x1]), std::max(row1[x0], row1[x1]));
            }
        }
        levels_.push_back(std::move(coarse));
    }
}

float DepthOcclusion::Farthest(int x0, int y0, int x1, int y1) const {
    std::size_t level = 0;
    // Shifted ends at most 15 apart span at most 16 texels. Pixels 0..100 stop at level 3, since
    // 100 >> 2 is 25 and 100 >> 3 is 12.
    while (level + 1 < levels_.size() &&
           ((x1 >> level) - (x0 >> level) > 15 || (y1 >> level) - (y0 >> level) > 15))
        ++level;
    const Level& l = levels_[level];
    float farthest = 0.0f;
    for (int y = y0 >> level; y <= (y1 >> level); ++y) {
        const float* row = &l.depth[std::size_t(y) * l.width];
        for (int x = x0 >> level; x <= (x1 >> level); ++x) farthest = std::max(farthest, row[x]);
    }
    return farthest;
}

bool DepthOcclusion::IsHidden(const BoundingBox& box, const QMatrix4x4& model) const {
    if (box.IsEmpty() || width_ == 0 || height_ == 0) return false;
    // The product in double: the corners' depths are compared to a small margin.
    double m[4][4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(projectionView_(r, k)) * double(model(k, c));
            m[r][c] = sum;
        }
    }
    const QVector3D lo = box.GetMin();
    const QVector3D hi = box.GetMax();
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    double nearest = HUGE_VAL;
    for (int corner = 0; corner < 8; ++corner) {
        const double p[3] = {corner & 1 ? hi.x() : lo.x(), corner & 2 ? hi.y() : lo.y(),
                             corner & 4 ? hi.z() : lo.z()};
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + m[r][3];
        // At or behind the eye, or cut by the near plane: the box may cover anything.
        if (!(clip[3] > kMinW) || clip[2] < -clip[3]) return false;
        const double x = (clip[0] / clip[3] + 1.0) * 0.5 * width_;
        const double y = (clip[1] / clip[3] + 1.0) * 0.5 * height_;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        nearest = std::min(nearest, (clip[2] / clip[3] + 1.0) * 0.5);
    }
    // An infinite bound, or the NaN from adding opposite infinities, makes the sum non-finite, so
    // one test covers all five before the casts to int.
    if (!std::isfinite(minX + maxX + minY + maxY + nearest)) return false;
    // The pixels whose centres the box's rectangle can reach, and the margin.
    const double x0 = std::floor(minX) - kPixelMargin;
    const double x1 = std::floor(maxX) + kPixelMargin;
    const double y0 = std::floor(minY) - kPixelMargin;
    const double y1 = std::floor(maxY) + kPixelMargin;
    // The margin is already in: a box ending at x = -1.5 has x1 = 0 and goes on to the depth test,
    // one ending at -2.5 has x1 = -1 and is hidden. Past this line the clamped rectangle holds at
    // least one pixel.
    if (x1 < 0.0 || y1 < 0.0 || x0 >= width_ || y0 >= height_) return true;
    // Without occluders every pixel lies at the far plane.
    const float farthest = levels_.empty()
                               ? 1.0f
                               : Farthest(int(std::max(0.0, x0)), int(std::max(0.0, y0)),
                                          int(std::min(double(width_ - 1), x1)),
                                          int(std::min(double(height_ - 1), y1)));
    // An occluder level with the nearest corner does not hide the box: 0.5 < 0.5 - 0.00001 is
    // false.
    return double(farthest) < nearest - double(kDepthMargin);
}
