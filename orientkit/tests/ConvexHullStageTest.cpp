/*
 * Checks how a hull's triangles are sampled into points. Each test fills stageModel by hand on a
 * stage whose worker has no soup, then calls SampleSurface, which collects the distinct edges and
 * places points along long edges and along the medians of right triangles. The spacing follows the
 * mean edge length, so the expected counts are computed from uniqueEdges after the call.
 * MergeHullPoints comes after sampling and puts the outline points in front.
 */
#include "ConvexHullStage.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"

namespace jov::orient {
namespace {

ConvexHullStage EmptyStage() {
    return ConvexHullStage(std::make_unique<ConvexHullWorker>(nullptr, 0));
}

// Equilateral triangles of edge e far from everything else, to set the mean.
void AddSmallTriangles(std::vector<Triangle>& out, int count, double e) {
    // Origins 10 apart keep the triangles from sharing edges as long as e is small, so each adds
    // three to the mean.
    for (int i = 0; i < count; ++i) {
        const Vec3 o(1000 + 10.0 * i, 0, 0);
        out.push_back(Triangle{{o, o + Vec3(e, 0, 0), o + Vec3(e / 2, e * std::sqrt(3.0) / 2, 0)}});
    }
}

double MeanEdge(const ConvexHullStage& stage) {
    double sum = 0;
    for (const auto& e : stage.uniqueEdges) sum += (e.start - e.end).norm();
    return sum / static_cast<double>(stage.uniqueEdges.size());
}

// The arguments are the three edge vectors in order. Edges 0 and 1 at right angles give corner 1,
// edges 1 and 2 give corner 2, and no right angle gives -1.
TEST(ConvexHullStage, RightAngleCornerByRoundedProducts) {
    EXPECT_EQ(RightAngleCorner(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(-1, -1, 0)), 1);
    EXPECT_EQ(RightAngleCorner(Vec3(2, 0, 0), Vec3(-1, 1, 0), Vec3(-1, -1, 0)), 2);
    EXPECT_EQ(RightAngleCorner(Vec3(1, 0, 0), Vec3(-0.5, 0.8660254, 0), Vec3(-0.5, -0.8660254, 0)),
              -1);
}

TEST(ConvexHullStage, SamplesLongEdgesAndRightTriangleMedians) {
    ConvexHullStage stage = EmptyStage();
    // A right triangle with legs 30 and 40 (right angle at c1), among many unit triangles.
    stage.stageModel.triangles.push_back(Triangle{{Vec3(0, 30, 0), Vec3(0, 0, 0), Vec3(40, 0, 0)}});
    // The 900 unit edges pull the mean down to 1020 / 903, about 1.13.
    AddSmallTriangles(stage.stageModel.triangles, 300, 1.0);
    stage.stageModel.uniquePoints = Points::Zero(3, 2);
    OrientModel work;
    stage.SampleSurface(work);
    const double x = MeanEdge(stage);
    ASSERT_EQ(stage.uniqueEdges.size(), 3u + 900u);

    std::size_t expectedEdgePoints = 0;
    // An edge cut into n parts has n - 1 inner points: 30, 40 and 50 give 27, 35 and 44 parts,
    // hence 26 + 34 + 43 = 103 points.
    for (double length : {30.0, 40.0, 50.0})
        expectedEdgePoints += static_cast<std::size_t>(std::round(length / x)) - 1;
    EXPECT_EQ(stage.stageModel.edgeSamples.size(), expectedEdgePoints);
    // Points of the 30 edge run from its end (the right angle) towards its start.
    const double b = std::round(30 / x);
    EXPECT_LT((stage.stageModel.edgeSamples[0] - Vec3(0, 30 / b, 0)).norm(), 1e-9);

    // The median to the hypotenuse is half as long as it, so it gets half the parts: t = 44 leaves
    // 22 - 1 = 21 points, the first at 2 / 44 of the way to the midpoint m.
    const double t = std::round(50 / x);
    const auto medianPoints = static_cast<std::size_t>(std::ceil(t / 2)) - 1;
    ASSERT_EQ(stage.stageModel.medianSamples.size(), medianPoints);
    const Vec3 m(20, 15, 0);
    EXPECT_LT((stage.stageModel.medianSamples[0] - m * (2 / t)).norm(), 1e-9);
    EXPECT_EQ(work.samples.cols(), static_cast<Eigen::Index>(expectedEdgePoints + medianPoints));
    EXPECT_EQ(stage.stageModel.samples, work.samples);
    EXPECT_TRUE(stage.edgeKeys.Empty());

    stage.MergeHullPoints(work);
    EXPECT_EQ(work.samples.cols(),
              2 + static_cast<Eigen::Index>(expectedEdgePoints + medianPoints));
    EXPECT_EQ(work.samples.col(0), Vec3::Zero());
}

TEST(ConvexHullStage, EdgeCountsFollowTheMeanLength) {
    // Legs 2.6 x and 1.4 x of the mean x give two points and none.
    ConvexHullStage stage = EmptyStage();
    OrientModel work;
    stage.stageModel.triangles.push_back(
        Triangle{{Vec3(0, 0, 0), Vec3(2.6, 0, 0), Vec3(0, 1.4, 0)}});
    stage.SampleSurface(work);
    const double x = MeanEdge(stage);  // (2.6 + 1.4 + hyp) / 3
    // The mean is about 2.318, so 2.6 / x and 2.953 / x both round to 1 and the expected count is
    // 0.
    EXPECT_EQ(stage.stageModel.edgeSamples.size(),
              static_cast<std::size_t>(std::round(2.6 / x) - 1 +
                                       std::round(std::hypot(2.6, 1.4) / x) - 1));
}

TEST(ConvexHullStage, SharedEdgesCountOnceAndFewSamplesFallBackToOutlinePoints) {
    ConvexHullStage stage = EmptyStage();
    stage.stageModel.triangles = {Triangle{{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0)}},
                                  Triangle{{Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)}}};
    stage.stageModel.uniquePoints =
        ListToMatrix({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)});
    OrientModel work;
    stage.SampleSurface(work);
    // Two triangles have six edges, and the shared diagonal counts once. The mean is about 1.08,
    // so every edge rounds to one part and yields no samples.
    EXPECT_EQ(stage.uniqueEdges.size(), 5u);
    EXPECT_EQ(work.samples, stage.stageModel.uniquePoints);

    // Without triangles there are no edges to average, and the outline points are again the
    // result.
    ConvexHullStage none = EmptyStage();
    none.stageModel.uniquePoints = stage.stageModel.uniquePoints;
    none.SampleSurface(work);
    EXPECT_EQ(work.samples, none.stageModel.uniquePoints);
}

}  // namespace
}  // namespace jov::orient
