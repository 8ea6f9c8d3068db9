#pragma once
// What draws a scene object. The scene passes colours, flags and mesh
// buffers to it; Draw issues fixed-function OpenGL when a context is current
// (the 3D view's paint) and otherwise only records the call, so the scene
// logic runs without a context. The shape drawers live in Engine/Draw.
#include <QColor>
#include <QMatrix4x4>
#include <QVector3D>

#include <cstdint>

#include "Engine/Model/BoundingBox.h"

class DrawImplementor {
  public:
    virtual ~DrawImplementor() = default;
    virtual DrawImplementor* Clone() const { return new DrawImplementor(*this); }
    /// Draws under matrix; counts the calls so that draw order can be checked.
    virtual void Draw(const QMatrix4x4& matrix) {
        lastMatrix_ = matrix;
        ++drawCount_;
    }
    virtual void SetPosition(const QVector3D& position) { position_ = position; }
    void SetColor(const QColor& color) { color_ = color; }

    QColor Color() const { return color_; }
    QVector3D Position() const { return position_; }
    int DrawCount() const { return drawCount_; }
    QMatrix4x4 LastMatrix() const { return lastMatrix_; }

  private:
    QColor color_{"silver"};
    QVector3D position_;
    QMatrix4x4 lastMatrix_;
    int drawCount_ = 0;
};

/// The drawer of every mesh object: buffers, selection cube, clipping.
class ModelDrawImplementor : public DrawImplementor {
  public:
    /// Shares the buffers; selected, editing, cut face and clip height start
    /// at their defaults.
    DrawImplementor* Clone() const override;
    /// Selection cube, clipped mesh and, with cut face, the stencil cap.
    void Draw(const QMatrix4x4& matrix) override;

    /// The corner and normal buffers and the number of corners drawn.
    void SetBuffers(std::uint32_t vertex, std::uint32_t normal, int count) {
        vertexBuffer_ = vertex;
        normalBuffer_ = normal;
        cornerCount_ = count;
    }
    bool IsDrawable() const { return vertexBuffer_ != 0 && cornerCount_ > 0; }
    std::uint32_t VertexBuffer() const { return vertexBuffer_; }
    int CornerCount() const { return cornerCount_; }
    void SetSelected(bool selected) { selected_ = selected; }
    bool IsSelected() const { return selected_; }
    void SetEditing(bool editing) { editing_ = editing; }
    bool IsEditing() const { return editing_; }
    void SetTotalBox(const BoundingBox& box) { totalBox_ = box; }
    BoundingBox TotalBox() const { return totalBox_; }
    /// 0 off, 1 keep the part above the clip height, other values below.
    void SetClipMode(int mode) { clipMode_ = mode; }
    int ClipMode() const { return clipMode_; }
    void SetClip(bool cutFace, double height) {
        cutFace_ = cutFace;
        clipHeight_ = height;
    }
    bool CutFace() const { return cutFace_; }
    double ClipHeight() const { return clipHeight_; }
    void SetCapColor(const QColor& color) { capColor_ = color; }
    QColor CapColor() const { return capColor_; }
    /// Colour of the selection cube.
    void SetBoxColor(const QColor& color) { boxColor_ = color; }
    QColor BoxColor() const { return boxColor_; }

  private:
    std::uint32_t vertexBuffer_ = 0;
    std::uint32_t normalBuffer_ = 0;
    int cornerCount_ = 0;
    bool selected_ = false;
    bool editing_ = false;
    bool cutFace_ = false;
    int clipMode_ = 0;
    double clipHeight_ = 0.0;
    BoundingBox totalBox_;
    QColor capColor_{135, 206, 235};
    QColor boxColor_{"yellow"};
};
