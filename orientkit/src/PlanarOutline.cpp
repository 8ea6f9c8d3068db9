#include "PlanarOutline.h"

#include <algorithm>
#include <cmath>

#include "Rounding.h"

namespace jov::orient {
namespace {

using Segment = PlanarOutline::Segment;

// Side of point p relative to a segment (positive: left), rounded to 0.00001.
double Side(const Vec3& p, const Segment& segment) {
    const Vec3 c = p - segment.start;
    const Vec3& d = segment.direction;
    return RoundTo(c.y() * d.x() - c.x() * d.y(), 100000.0);
}

// Appends the apexes of the points outside a segment to vertices and the
// triangles they cut off to triangles, depth first.
void Expand(const Segment& segment, std::vector<Vec3>& vertices, std::vector<Triangle>& triangles) {
    const auto& list = segment.points;
    const std::size_t count = list.size();
    if (count <= 2) return;

    const Vec3& start = segment.start;
    const Vec3& d = segment.direction;
    const double dLength = std::sqrt(d.x() * d.x() + d.y() * d.y());
    std::size_t a = 0;
    double best = 0;
    for (std::size_t i = 1; i + 1 < count; ++i) {
        const double px = list[i].x() - start.x(), py = list[i].y() - start.y();
        const double along = (d.x() * px + d.y() * py) / dLength;
        const double distance = RoundTo(std::sqrt(px * px + py * py - along * along), 100000.0);
        if (distance > best || (distance == best && list[a].x() > list[i].x())) {
            best = distance;
            a = i;
        }
    }
    // Points at distance 0 lie on the segment: no apex, and no further split
    // (splitting at the start would repeat this segment without end).
    if (best == 0 || a == 0) return;

    const Vec3 apex = list[a];
    vertices.push_back(apex);
    triangles.push_back(Triangle{{start, segment.end, apex}});
    if (count == 3) return;

    Segment q = PlanarOutline::MakeSegment(list, 0, a);
    Segment p = PlanarOutline::MakeSegment(list, a, count - 1);
    for (std::size_t i = 1; i + 1 < count; ++i) {
        if (i == a) continue;
        const double sq = Side(list[i], q);
        if (sq > 0 && std::fabs(sq) > 0.001) {
            q.points.push_back(list[i]);
            continue;
        }
        const double sp = Side(list[i], p);
        if (sp > 0 && std::fabs(sp) > 0.001) p.points.push_back(list[i]);
    }
    q.points.push_back(q.end);
    p.points.push_back(p.end);
    Expand(q, vertices, triangles);
    Expand(p, vertices, triangles);
}

}  // namespace

Segment PlanarOutline::MakeSegment(const std::vector<Vec3>& list, std::size_t a, std::size_t b) {
    Segment s;
    s.start = list[a];
    s.end = list[b];
    s.points.push_back(list[a]);
    s.direction = list[b] - list[a];
    s.direction.z() = 0;
    return s;
}

void PlanarOutline::Compute(const Points& local, std::vector<Vec3>& vertices,
                            std::vector<Triangle>& triangles) {
    vertices.clear();
    triangles.clear();
    std::vector<Vec3> list;
    list.reserve(static_cast<std::size_t>(local.cols()));
    for (Eigen::Index j = 0; j < local.cols(); ++j) list.push_back(local.col(j));
    std::stable_sort(list.begin(), list.end(),
                     [](const Vec3& a, const Vec3& b) { return a.x() < b.x(); });
    if (list.empty()) return;
    vertices.push_back(list.front());
    if (list.size() < 2) return;
    vertices.push_back(list.back());

    // Split by the base line from the least-x to the greatest-x point.
    const std::size_t n = list.size();
    const Segment base = MakeSegment(list, 0, n - 1);
    Segment upper = base, lower = base;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double s = Side(list[i], base);
        if (s > 0)
            upper.points.push_back(list[i]);
        else if (s < 0)
            lower.points.push_back(list[i]);
    }
    upper.points.push_back(list[n - 1]);
    lower.points.push_back(list[n - 1]);
    // Turn the lower half round so that its outside points lie on its left.
    std::swap(lower.start, lower.end);
    lower.points.front() = lower.start;
    lower.points.back() = lower.end;
    lower.direction = lower.end - lower.start;
    lower.direction.z() = 0;

    Expand(upper, vertices, triangles);
    Expand(lower, vertices, triangles);
}

PlanarOutline::PlanarOutline(OrientModel& target) {
    std::vector<Vec3> vertices;
    std::vector<Triangle> triangles;
    Compute(target.localPoints, vertices, triangles);
    target.localPoints = ListToMatrix(vertices);
    target.localTriangles = std::move(triangles);
}

}  // namespace jov::orient
