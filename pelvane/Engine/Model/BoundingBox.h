#pragma once
// An axis-aligned box, maximum corner first. The empty box has the maximum
// corner at -9999999 and the minimum corner at +9999999 on every axis, so
// the first point grown into it becomes both corners.
#include <QVector3D>

#include <algorithm>

struct BoundingBox {
    QVector3D maximum{-9999999.0f, -9999999.0f, -9999999.0f};
    QVector3D minimum{9999999.0f, 9999999.0f, 9999999.0f};

    bool IsEmpty() const { return minimum.x() > maximum.x(); }
    void Grow(const QVector3D& point) {
        maximum = QVector3D(std::max(maximum.x(), point.x()), std::max(maximum.y(), point.y()),
                            std::max(maximum.z(), point.z()));
        minimum = QVector3D(std::min(minimum.x(), point.x()), std::min(minimum.y(), point.y()),
                            std::min(minimum.z(), point.z()));
    }
};
