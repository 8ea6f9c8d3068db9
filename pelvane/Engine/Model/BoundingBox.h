#pragma once
// An axis-aligned box, maximum corner first. The empty box has the maximum
// corner at -9999999 and the minimum corner at +9999999 on every axis, so
// the first point expanded into it becomes both corners. An empty box is
// neutral: merging it or moving it never widens anything.
#include <QRectF>
#include <QVector3D>
#include <QVector4D>

#include <algorithm>

class BoundingBox {
  public:
    BoundingBox() = default;
    BoundingBox(const QVector3D& maximum, const QVector3D& minimum)
        : max_(maximum), min_(minimum) {}

    const QVector3D& GetMax() const { return max_; }
    const QVector3D& GetMin() const { return min_; }
    bool IsEmpty() const {
        return min_.x() > max_.x() || min_.y() > max_.y() || min_.z() > max_.z();
    }
    void Expand(const QVector3D& point) {
        max_ = QVector3D(std::max(max_.x(), point.x()), std::max(max_.y(), point.y()),
                         std::max(max_.z(), point.z()));
        min_ = QVector3D(std::min(min_.x(), point.x()), std::min(min_.y(), point.y()),
                         std::min(min_.z(), point.z()));
    }
    /// Expands by (x/w, y/w, z/w).
    void ExpandHomogeneous(const QVector4D& point) { Expand(point.toVector3DAffine()); }
    /// An empty box leaves this one as it is.
    void Merge(const BoundingBox& other) {
        if (other.IsEmpty()) return;
        Expand(other.max_);
        Expand(other.min_);
    }
    /// The box moved by offset; the empty box stays empty.
    BoundingBox Translated(const QVector3D& offset) const {
        if (IsEmpty()) return *this;
        return BoundingBox(max_ + offset, min_ + offset);
    }

    QVector3D GetHalfSize() const { return (max_ - min_) * 0.5f; }
    QVector3D GetCenter() const { return min_ + GetHalfSize(); }
    float SizeX() const { return max_.x() - min_.x(); }
    float SizeY() const { return max_.y() - min_.y(); }
    float SizeZ() const { return max_.z() - min_.z(); }
    /// The footprint on the platform plane.
    QRectF ToRectF() const { return QRectF(min_.x(), min_.y(), SizeX(), SizeY()); }
    QVector4D GetMaxVector4() const { return QVector4D(max_, 1.0f); }
    QVector4D GetMinVector4() const { return QVector4D(min_, 1.0f); }

    bool operator==(const BoundingBox& other) const {
        return max_ == other.max_ && min_ == other.min_;
    }

  private:
    QVector3D max_{-9999999.0f, -9999999.0f, -9999999.0f};
    QVector3D min_{9999999.0f, 9999999.0f, 9999999.0f};
};
