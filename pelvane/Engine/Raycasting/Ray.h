#pragma once
// A ray with a unit direction, and a line segment, in world millimetres.
#include <QVector3D>

#include <cmath>

struct Ray {
    QVector3D origin;
    QVector3D direction;

    Ray() = default;
    /// direction is normalised here; a zero direction stays zero.
    Ray(const QVector3D& rayOrigin, const QVector3D& rayDirection)
        : origin(rayOrigin), direction(rayDirection.normalized()) {}

    QVector3D PointAt(float t) const { return origin + t * direction; }
    /// False for a ray made from a degenerate view (zero-size viewport or a
    /// singular matrix): such a ray hits nothing.
    bool IsValid() const {
        const float values[6] = {origin.x(),    origin.y(),    origin.z(),
                                 direction.x(), direction.y(), direction.z()};
        for (float value : values) {
            if (!std::isfinite(value)) return false;
        }
        return direction.lengthSquared() > 0.0f;
    }
};

struct LineSegment {
    QVector3D start;
    QVector3D end;

    LineSegment() = default;
    LineSegment(const QVector3D& segmentStart, const QVector3D& segmentEnd)
        : start(segmentStart), end(segmentEnd) {}

    float Length() const { return (end - start).length(); }
    QVector3D Vector() const { return end - start; }
};
