#include "PlanarOutline.h"

#include <algorithm>
#include <cmath>

#include "Rounding.h"

namespace jov::orient {
namespace {

// Side of point p relative to a segment (positive: left), rounded to 0.00001.
double Side(const Vec3& p, const OrientModel& segment) {
    const Vec3 c = p - segment.corners[0];
    const Vec3& d = segment.segmentDirection;
    return RoundTo(c.y() * d.x() - c.x() * d.y(), 100000.0);
}

}  // namespace

OrientModel PlanarOutline::MakeSegment(const std::vector<Vec3>& list, std::size_t a,
                                       std::size_t b) {
    OrientModel s;
    s.corners[0] = list[a];
    s.corners[1] = list[b];
    s.pointList.push_back(list[a]);
    s.segmentDirection = list[b] - list[a];
    s.segmentDirection.z() = 0;
    return s;
}

PlanarOutline::PlanarOutline(OrientModel& target) {
    points_.localPoints = target.localPoints;
    Start();
    if (points_.pointList.size() >= 2) {
        Expand(upper_);
        Expand(lower_);
    }
    VerticesToMatrix();
    target.localPoints = outline_.scratch;
    target.localTriangles = outline_.triangles;
}

void PlanarOutline::Start() {
    for (Eigen::Index j = 0; j < points_.localPoints.cols(); ++j)
        points_.pointList.push_back(points_.localPoints.col(j));
    auto& list = points_.pointList;
    std::stable_sort(list.begin(), list.end(),
                     [](const Vec3& a, const Vec3& b) { return a.x() < b.x(); });
    if (list.empty()) return;
    outline_.pointList.push_back(list.front());
    if (list.size() < 2) return;
    outline_.pointList.push_back(list.back());
    SplitByBaseLine();
}

void PlanarOutline::SplitByBaseLine() {
    const auto& list = points_.pointList;
    const std::size_t n = list.size();
    const OrientModel base = MakeSegment(list, 0, n - 1);
    lower_ = base;
    upper_ = lower_;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const double s = Side(list[i], base);
        if (s > 0)
            upper_.pointList.push_back(list[i]);
        else if (s < 0)
            lower_.pointList.push_back(list[i]);
    }
    upper_.pointList.push_back(list[n - 1]);
    lower_.pointList.push_back(list[n - 1]);
    // Turn the lower half round so that its outside points lie on its left.
    std::swap(lower_.corners[0], lower_.corners[1]);
    lower_.pointList.front() = lower_.corners[0];
    lower_.pointList.back() = lower_.corners[1];
    lower_.segmentDirection = lower_.corners[1] - lower_.corners[0];
    lower_.segmentDirection.z() = 0;
}

void PlanarOutline::Expand(const OrientModel& segment) {
    const auto& list = segment.pointList;
    const std::size_t count = list.size();
    if (count <= 2) return;

    const Vec3& start = segment.corners[0];
    const Vec3& d = segment.segmentDirection;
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
    outline_.pointList.push_back(apex);
    outline_.triangles.push_back(Triangle{{start, segment.corners[1], apex}});
    if (count == 3) return;

    OrientModel q = MakeSegment(list, 0, a);
    OrientModel p = MakeSegment(list, a, count - 1);
    for (std::size_t i = 1; i + 1 < count; ++i) {
        if (i == a) continue;
        const double sq = Side(list[i], q);
        if (sq > 0 && std::fabs(sq) > 0.001) {
            q.pointList.push_back(list[i]);
            continue;
        }
        const double sp = Side(list[i], p);
        if (sp > 0 && std::fabs(sp) > 0.001) p.pointList.push_back(list[i]);
    }
    q.pointList.push_back(q.corners[1]);
    p.pointList.push_back(p.corners[1]);
    Expand(q);
    Expand(p);
}

void PlanarOutline::VerticesToMatrix() {
    outline_.scratch = ListToMatrix(outline_.pointList);
}

}  // namespace jov::orient
