#pragma once
// An axis-aligned box, maximum corner first. The empty box has the maximum
// corner at -9999999 and the minimum corner at +9999999 on every axis, so
// the first point grown into it becomes both corners. An empty box is
// neutral: merging it or moving it never widens anything.
#include <QRectF>
#include <QVector3D>
#include <QVector4D>

#include <algorithm>

struct BoundingBox {
    static constexpr float kEmptyBound = 9999999.0f;

    QVector3D maximum{-kEmptyBound, -kEmptyBound, -kEmptyBound};
    QVector3D minimum{kEmptyBound, kEmptyBound, kEmptyBound};

    BoundingBox() = default;
    BoundingBox(const QVector3D& max, const QVector3D& min) : maximum(max), minimum(min) {}

    bool IsEmpty() const {
        return minimum.x() > maximum.x() || minimum.y() > maximum.y() || minimum.z() > maximum.z();
    }
    QVector3D GetMax() const { return maximum; }
    QVector3D GetMin() const { return minimum; }

    void Expand(const QVector3D& point) {
        maximum = QVector3D(std::max(maximum.x(), point.x()), std::max(maximum.y(), point.y()),
                            std::max(maximum.z(), point.z()));
        minimum = QVector3D(std::min(minimum.x(), point.x()), std::min(minimum.y(), point.y()),
                            std::min(minimum.z(), point.z()));
    }
    void Grow(const QVector3D& point) { Expand(point); }
    /// Expands by (x/w, y/w, z/w).
    void ExpandHomogeneous(const QVector4D& point) { Expand(point.toVector3DAffine()); }
    /// An empty box leaves this one as it is.
    void Merge(const BoundingBox& other) {
        if (other.IsEmpty()) return;
        Expand(other.maximum);
        Expand(other.minimum);
    }
    /// The box moved by offset; the empty box stays empty.
    BoundingBox Translated(const QVector3D& offset) const {
        if (IsEmpty()) return *this;
        return BoundingBox(maximum + offset, minimum + offset);
    }

    QVector3D GetHalfSize() const { return (maximum - minimum) * 0.5f; }
    QVector3D GetCenter() const { return minimum + GetHalfSize(); }
    float SizeX() const { return maximum.x() - minimum.x(); }
    float SizeY() const { return maximum.y() - minimum.y(); }
    float SizeZ() const { return maximum.z() - minimum.z(); }
    /// The footprint on the platform plane.
    QRectF ToRectF() const { return QRectF(minimum.x(), minimum.y(), SizeX(), SizeY()); }
    QVector4D GetMaxVector4() const { return QVector4D(maximum, 1.0f); }
    QVector4D GetMinVector4() const { return QVector4D(minimum, 1.0f); }

    bool operator==(const BoundingBox& other) const {
        return maximum == other.maximum && minimum == other.minimum;
    }
};
