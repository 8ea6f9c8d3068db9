#pragma once
// Whether a box can show in a frame whose occluders' depths are known: the
// window depths of the occluders alone, drawn under the frame's camera and
// read back bottom row first, as glReadPixels gives them. A box under a
// model matrix cannot show when it lies wholly outside the viewport, or when
// every pixel of its screen rectangle, grown by a margin, holds an occluder
// nearer than the box's nearest corner by a margin. Every doubt (a corner at
// or behind the eye, a corner in front of the near plane) counts as shown.
#include <QMatrix4x4>

#include <vector>

#include "Engine/Model/BoundingBox.h"

class DepthOcclusion {
  public:
    /// Pixels added around a box's screen rectangle: they cover the samples
    /// of a multisampled frame and the rounding of the two renders' edges.
    static constexpr int kPixelMargin = 2;
    /// How much nearer than a box an occluder must be, in window depth.
    static constexpr float kDepthMargin = 1e-5f;

    /// projectionView: the camera's projection times its view. depth: width
    /// x height window depths in 0..1; empty when there is no occluder (a
    /// box then only hides outside the viewport).
    DepthOcclusion(const QMatrix4x4& projectionView, int width, int height,
                   std::vector<float> depth);

    /// Whether nothing of box, placed by model, can reach a pixel.
    bool IsHidden(const BoundingBox& box, const QMatrix4x4& model) const;

  private:
    /// The farthest occluder depth over the pixels x0..x1, y0..y1 (inside
    /// the image), read from the finest level that keeps it to 16 x 16 texels.
    float Farthest(int x0, int y0, int x1, int y1) const;

    QMatrix4x4 projectionView_;
    int width_;
    int height_;
    /// levels_[0] is the depth image; each next level holds the farthest of
    /// 2 x 2 texels of the one before.
    struct Level {
        int width;
        int height;
        std::vector<float> depth;
    };
    std::vector<Level> levels_;
};
