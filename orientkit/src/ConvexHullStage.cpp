/*
 * Turns the stage's triangles into sample points for later steps. SampleSurface collects the
 * distinct edges, takes their mean length as the spacing, then places points inside long edges and
 * along the medians of right triangles. The result goes to the caller's model and is also kept in
 * stageModel, where MergeHullPoints reads it, so that method has to run afterwards.
 */
#include "ConvexHullStage.h"

#include <cmath>

#include "Rounding.h"
#include "platform/HugePages.h"

namespace jov::orient {

// Returns the index of the corner with the right angle, or -1. The bound is absolute, not relative
// to edge length: a dot product under 0.000005 in size counts as zero. The first hit wins, so a
// triangle with c0 equal to c1 reports corner 1.
int RightAngleCorner(const Vec3& e0, const Vec3& e1, const Vec3& e2) {
    if (std::round(e0.dot(e1) * 100000.0) == 0) return 1;
    if (std::round(e1.dot(e2) * 100000.0) == 0) return 2;
    if (std::round(e0.dot(e2) * 100000.0) == 0) return 0;
    return -1;
}

void ConvexHullStage::AddUniqueEdges(const std::array<Edge, 3>& edges) {
    for (const Edge& e : edges) {
        if (edgeKeys.Insert(e.start * 10.0, e.end * 10.0)) uniqueEdges.push_back(e);
    }
}

bool ConvexHullStage::AddUniqueEdgesAtOnce() {
    const std::vector<Triangle>& triangles = stageModel.triangles;
    const auto n = static_cast<std::ptrdiff_t>(3 * triangles.size());
    // Numbers the edges triangle by triangle: edge 7 is edge 1 of triangle 2, from c1 to c2, and
    // edge 5 closes triangle 1 from c2 to c0.
    const auto edge = [&triangles](std::ptrdiff_t i) {
        const Triangle& t = triangles[static_cast<std::size_t>(i / 3)];
        const int k = static_cast<int>(i % 3);
        return Edge{t.c[k], t.c[(k + 1) % 3]};
    };
    bool packed = true;
#pragma omp parallel for schedule(static) reduction(&& : packed) if (n >= 65536)
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const Edge e = edge(i);
        std::array<std::int64_t, 3> key;
        if (!EdgeKeySet::PackedKey(e.start * 10.0, e.end * 10.0, key)) packed = false;
    }
    // Nothing has been added yet, so the caller can fall back to inserting edge by edge.
    if (!packed) return false;
    const std::vector<std::uint32_t> first =
        FirstOccurrences<3>(static_cast<std::size_t>(n), [&edge](std::uint32_t i) {
            const Edge e = edge(i);
            std::array<std::int64_t, 3> key;
            EdgeKeySet::PackedKey(e.start * 10.0, e.end * 10.0, key);
            return key;
        });
    std::size_t count = 0;
    for (std::ptrdiff_t i = 0; i < n; ++i) count += first[static_cast<std::size_t>(i)] == i;
    platform::ReserveOnHugePages(uniqueEdges, uniqueEdges.size() + count);
    // Ascending order keeps the edges in order of first appearance, as the one-by-one path does.
    for (std::ptrdiff_t i = 0; i < n; ++i)
        if (first[static_cast<std::size_t>(i)] == i) uniqueEdges.push_back(edge(i));
    return true;
}

void ConvexHullStage::SubdivideLongEdges(double mean) {
    for (const Edge& e : uniqueEdges) {
        const double length = (e.start - e.end).norm();
        if (!(length > mean)) continue;
        // With a mean of 1, an edge of length 3.2 is cut in 3 and gets two inner points, while one
        // of 1.4 rounds to 1 part and gets none. The end points are never added.
        const double b = std::round(length / mean);
        const Vec3 step = (e.start - e.end) / b;
        for (int k = 1; k < b; ++k) stageModel.edgeSamples.push_back(e.end + k * step);
    }
}

std::array<ConvexHullStage::Edge, 3> ConvexHullStage::TriangleEdges(const Triangle& t) {
    return {Edge{t.c[0], t.c[1]}, Edge{t.c[1], t.c[2]}, Edge{t.c[2], t.c[0]}};
}

void ConvexHullStage::SampleRightTriangles(double mean) {
    // A triangle's edges are its own corners in order, so they are formed
    // again here rather than kept per triangle.
    for (const Triangle& triangle : stageModel.triangles) {
        const std::array<Edge, 3> edges = TriangleEdges(triangle);
        const Vec3 e0 = edges[0].start - edges[0].end;
        const Vec3 e1 = edges[1].start - edges[1].end;
        const Vec3 e2 = edges[2].start - edges[2].end;
        const int corner = RightAngleCorner(e0, e1, e2);
        if (corner < 0) continue;
        // The corner and the edge opposite it (c1: edge 2, c2: edge 0, c0: edge 1).
        const Vec3 p = corner == 1 ? edges[1].start : corner == 2 ? edges[2].start : edges[0].start;
        const Edge& hyp = edges[corner == 1 ? 2 : corner == 2 ? 0 : 1];
        const Vec3 m = hyp.end + 0.5 * (hyp.start - hyp.end);
        const double t = std::round((hyp.start - hyp.end).norm() / mean);
        if (!(t > 2)) continue;
        // The median to the hypotenuse is half as long as the hypotenuse, so t / 2 steps cover it
        // at roughly the mean spacing. For t = 5 the points lie at 0.4 and 0.8 of the way; for t =
        // 4 only at 0.5, since the loop stops before the midpoint.
        const Vec3 d = (m - p) * 2.0 / t;
        const double last = std::ceil(t / 2);
        for (int k = 1; k < last; ++k) stageModel.medianSamples.push_back(p + k * d);
    }
}

void ConvexHullStage::SampleSurface(OrientModel& work) {
    stageModel.edgeSamples.clear();
    stageModel.medianSamples.clear();
    const std::size_t triangles = stageModel.triangles.size();
    // Every edge kept packed: the edges' first appearances found at once;
    // otherwise one after the other.
    if (!AddUniqueEdgesAtOnce()) {
        edgeKeys.Reserve(3 * triangles / 2 + 1);
        uniqueEdges.reserve(3 * triangles);  // untouched room costs no memory
        for (const Triangle& t : stageModel.triangles) AddUniqueEdges(TriangleEdges(t));
        edgeKeys.Clear();
    }
    if (!uniqueEdges.empty()) {
        double sum = 0;
        for (const Edge& e : uniqueEdges) sum += (e.start - e.end).norm();
        const double mean = sum / static_cast<double>(uniqueEdges.size());
        // If every edge has zero length the mean is 0 and the divisions by it must not happen; a
        // NaN mean is skipped too.
        if (mean > 0) {
            SubdivideLongEdges(mean);
            SampleRightTriangles(mean);
        }
    }
    // Only edge samples decide. With three or fewer, the medians are left out as well and the
    // unique points serve as samples.
    if (stageModel.edgeSamples.size() > 3) {
        const auto& edges = stageModel.edgeSamples;
        const auto& medians = stageModel.medianSamples;
        work.samples.resize(3, static_cast<Eigen::Index>(edges.size() + medians.size()));
        platform::AdviseHugePages(work.samples.data(),
                                  sizeof(double) * static_cast<std::size_t>(work.samples.size()));
        Eigen::Index j = 0;
        for (const Vec3& p : edges) work.samples.col(j++) = p;
        for (const Vec3& p : medians) work.samples.col(j++) = p;
    } else {
        work.samples = stageModel.uniquePoints;
    }
    stageModel.samples = work.samples;
}

void ConvexHullStage::MergeHullPoints(OrientModel& work) const {
    const Points& u = stageModel.uniquePoints;
    const Points& s = stageModel.samples;
    // Resizing discards what work.samples held, so the samples come from the stage's own copy,
    // placed after the unique points.
    work.samples.resize(3, u.cols() + s.cols());
    work.samples.leftCols(u.cols()) = u;
    work.samples.rightCols(s.cols()) = s;
}

}  // namespace jov::orient
