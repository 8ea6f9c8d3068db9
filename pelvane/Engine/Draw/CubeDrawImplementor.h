#pragma once
// The wire box: the build volume's cube and a selected model's box.
#include "Controller/Model/DrawImplementor.h"

class QOpenGLFunctions_2_1;

class CubeDrawImplementor : public DrawImplementor {
  public:
    CubeDrawImplementor();
    void Draw(const QMatrix4x4& matrix) override;

    void SetBox(const BoundingBox& box) { box_ = box; }
    BoundingBox GetBox() const { return box_; }
    void SetLineWidth(int width) { lineWidth_ = width; }
    int GetLineWidth() const { return lineWidth_; }

    /// The twelve edges of box under matrix, depth-tested and unlit.
    static void DrawWireBox(QOpenGLFunctions_2_1* gl, const BoundingBox& box, const QColor& color,
                            int lineWidth, const QMatrix4x4& matrix);

  private:
    BoundingBox box_;
    int lineWidth_ = 1;
};
