// The stages of the point search on small synthetic layers.
#include "autopoints/SupportPointsList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace JovSupport {
namespace {

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

Path Rect(ClipperLib::cInt x0, ClipperLib::cInt y0, ClipperLib::cInt x1, ClipperLib::cInt y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Path Reversed(Path p) {
    std::reverse(p.begin(), p.end());
    return p;
}

class PointSearch : public ::testing::Test {
  protected:
    PointSearch() { list_.thresholds = {40000, 50000, 30000, 25000}; }
    SupportPointsList list_;
};

TEST_F(PointSearch, HexagonRadiusFollowsTheDirectionAndTheSmallFlag) {
    struct Case {
        double dz;
        bool small;
        ClipperLib::cInt radius;
    } cases[] = {
        {0.0, false, 80000},    {-0.333, false, 60000}, {-0.5, false, 60000},
        {-0.666, false, 40000}, {-0.8, false, 40000},   {-0.9, false, 25000},
        {-1.0, false, 25000},   {NAN, false, 40000},    {-1.0, true, 15000},
    };
    for (const Case& c : cases) {
        const Path h = list_.CoverageHexagon({1000, 2000}, RHVector3(0.0, 0.0, c.dz), c.small);
        ASSERT_EQ(h.size(), 6u);
        EXPECT_EQ(h[0], (IntPoint{1000 + c.radius, 2000})) << c.dz;
        EXPECT_EQ(h[3], (IntPoint{1000 - c.radius, 2000})) << c.dz;
        EXPECT_EQ(h[1].X, 1000 + c.radius / 2) << c.dz;
        EXPECT_EQ(h[1].Y, static_cast<ClipperLib::cInt>(
                              std::trunc(2000 + std::sqrt(3.0) * c.radius * 0.5)));
        EXPECT_GT(ClipperLib::Area(h), 0) << c.dz;
    }
}

TEST_F(PointSearch, RimCandidatesEverySpacingOnLongEdgesOnly) {
    // Edges of 1.5 and 3.5 spacings: none and three intermediate points; the
    // closing edge (3.8 spacings) counts too.
    const Path part = {{0, 0}, {75000, 0}, {75000, 175000}};
    const Path c = list_.BoundaryCandidates(part);
    ASSERT_EQ(c.size(), 3u + 3u + 3u);
    EXPECT_EQ(c[0], (IntPoint{0, 0}));
    EXPECT_EQ(c[1], (IntPoint{75000, 0}));
    EXPECT_EQ(c[2], (IntPoint{75000, 50000}));
    EXPECT_EQ(c[4], (IntPoint{75000, 150000}));
    EXPECT_EQ(c[5], (IntPoint{75000, 175000}));
}

TEST_F(PointSearch, ScoresAreDistancesToCarriedPointsAndZeroNearThem) {
    list_.prevPoints = {{0, 0}, {100000, 0}, {0, 15500}};
    const Path candidates = {{30000, 0}, {0, 0}, {60000, 40000}};
    const std::vector<double> none = list_.CandidateScores(candidates, {});
    EXPECT_EQ(none, (std::vector<double>{30000, 0, std::hypot(60000, 40000)}));
    const std::vector<double> scored = list_.CandidateScores(candidates, {1});
    EXPECT_EQ(scored[0], 30000);
    EXPECT_EQ(scored[2], std::hypot(40000, 40000));
    // Exactly 15500 from a touching point counts as covered.
    EXPECT_EQ(list_.CandidateScores({{0, 0}}, {2})[0], 0);
}

TEST_F(PointSearch, CandidatesCloserThanHalfTheSpacingMerge) {
    Path c;
    list_.AddCandidate(0, 0, c);
    list_.AddCandidate(24999, 0, c);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0], (IntPoint{12499, 0}));
    Path d;
    list_.AddCandidate(0, 0, d);
    list_.AddCandidate(25000, 0, d);
    EXPECT_EQ(d.size(), 2u);
}

TEST_F(PointSearch, FoundPointsBlockCandidatesBelowAndAbove) {
    struct Case {
        double foundZ;
        ClipperLib::cInt distance;
        bool accepted;
    } cases[] = {{1.8, 9999, false}, {1.6, 9999, true}, {1.8, 10000, true}, {5.0, 9999, false}};
    const Path square = Rect(-100000, -100000, 100000, 100000);
    for (const Case& c : cases) {
        list_.foundPoints.clear();
        list_.foundPoints.emplace_back(RHVector3(0.0, 0.0, c.foundZ), RHVector3(0.0, 0.0, -1.0),
                                       0.3);
        Path accepted;
        list_.AcceptCandidates(square, {{c.distance, 0}}, 2.0, accepted, 0.3);
        EXPECT_EQ(accepted.size(), c.accepted ? 1u : 0u) << c.foundZ << " " << c.distance;
    }
    // Outside the contour: never.
    list_.foundPoints.clear();
    Path accepted;
    list_.AcceptCandidates(square, {{300000, 0}}, 2.0, accepted, 0.3);
    EXPECT_TRUE(accepted.empty());
}

TEST_F(PointSearch, SamplingStartsAbove1Point1Millimetres) {
    const Paths outers = {Rect(0, 0, 100000, 100000)};
    EXPECT_TRUE(list_.SampleRegions(outers, {{}}, 1.05, 0.3).empty());
    EXPECT_TRUE(list_.foundPoints.empty());
    const Path points = list_.SampleRegions(outers, {{}}, 1.15, 0.3);
    EXPECT_GT(points.size(), 10u);
    ASSERT_EQ(list_.foundPoints.size(), points.size());
    for (const SupportPoint& p : list_.foundPoints) {
        EXPECT_EQ(p.position.z, 1.15);
        EXPECT_EQ(p.direction.z, -1.0);
        EXPECT_GT(p.position.x, 0.0);
        EXPECT_LT(p.position.x, 10.0);
    }
}

TEST_F(PointSearch, NarrowRegionsGetFallbackPoints) {
    // 0.9 mm by 0.2 mm: too narrow for the 0.4 mm inset. Each 0.9 mm edge
    // gives points at 0.3 and 0.6 mm, the short edge no midpoint, and the
    // closing edge is not walked.
    Path c;
    list_.SampleRegion(Rect(0, 0, 9000, 2000), 2.0, c, 0.3);
    EXPECT_EQ(c, (Path{{3000, 0}, {6000, 0}, {6000, 2000}, {3000, 2000}}));
    // A run of short edges passing 0.3 mm gives that edge's midpoint.
    Path small;
    list_.SampleRegion(Rect(-3000, -3000, -1000, -1000), 2.0, small, 0.3);
    EXPECT_EQ(small, (Path{{-1000, -2000}}));
    // Shorter still: the centroid, its mean truncated toward zero.
    Path tiny;
    list_.SampleRegion(Rect(-2501, -2501, -1700, -1700), 2.0, tiny, 0.3);
    EXPECT_EQ(tiny, (Path{{-2100, -2100}}));  // -8402 / 4 truncated toward zero
}

TEST_F(PointSearch, RegionsSkipSlivers_HolesGoToTheSmallestOuter) {
    list_.polygonLayers.paths = {{
        Rect(0, 0, 10, 10),                              // area 100: ignored
        Rect(0, 0, 1000000, 1000000),                    // large outer
        Rect(100000, 100000, 500000, 500000),            // inner outer
        Reversed(Rect(200000, 200000, 300000, 300000)),  // hole in both: the inner one's
        Reversed(Rect(-10, -10, 2000000, 2000000)),      // larger than any outer: dropped
    }};
    list_.polygonLayers.layers = {{{}, {"W", "W", "W", "B", "B"}}};
    list_.polygonLayers.layers[0].polygons.resize(5);
    Paths outers;
    std::vector<Paths> groups;
    list_.ReadLayerRegions(outers, groups, 0);
    ASSERT_EQ(outers.size(), 2u);
    EXPECT_EQ(ClipperLib::Area(outers[0]), 1e12);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_TRUE(groups[0].empty());
    EXPECT_EQ(groups[1].size(), 1u);
    // Out of range layers give nothing.
    list_.ReadLayerRegions(outers, groups, 7);
    EXPECT_TRUE(outers.empty());
    list_.ReadLayerRegions(outers, groups, -1);
    EXPECT_TRUE(groups.empty());
}

TEST_F(PointSearch, SortByAreaIsLargestFirstAndStable) {
    Paths p = {Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), Rect(5, 5, 15, 15), Rect(0, 0, 5, 5)};
    SortPathsByArea(p);
    EXPECT_EQ(ClipperLib::Area(p[0]), 400);
    EXPECT_EQ(p[1][0], (IntPoint{0, 0}));
    EXPECT_EQ(p[2][0], (IntPoint{5, 5}));
    EXPECT_EQ(ClipperLib::Area(p[3]), 25);
}

class MeshContact : public PointSearch {
  protected:
    MeshContact() {
        // Two coplanar flat downward facets at z 1.0 sharing the diagonal
        // (0,0)-(1,1), a vertical facet and an upward one.
        list_.sliceMesh.facets = {
            {{0, 0, 1.0}, {1, 1, 1.0}, {1, 0, 1.0}}, {{0, 0, 1.0}, {0, 1, 1.0}, {1, 1, 1.0}},
            {{5, 0, 0}, {5, 1, 0}, {5, 1, 2}},       {{0, 0, 3}, {1, 0, 3}, {0, 1, 3}},
            {{7, 0, 1}, {8, 0, 1}, {7, 0, 2}},
        };
        list_.sliceMesh.ComputeNormals();
    }
};

TEST_F(MeshContact, FlatFacetsMatchTheirRecordedHeightOnly) {
    ASSERT_EQ(list_.sliceMesh.downFacingHeights.size(), 2u);
    list_.IndexFlatFacets();
    int facet = -1;
    // On the shared edge: inside both, the first tried wins.
    EXPECT_TRUE(list_.FindFlatFacet({5000, 5000}, 1.05, facet));
    EXPECT_EQ(facet, 0);
    EXPECT_TRUE(list_.FindFlatFacet({2000, 8000}, 1.05, facet));
    EXPECT_EQ(facet, 1);
    // Within 0.3 mm of a corner but outside: still that facet.
    EXPECT_TRUE(list_.FindFlatFacet({12000, 500}, 1.05, facet));
    EXPECT_EQ(facet, 0);
    EXPECT_FALSE(list_.FindFlatFacet({14000, 500}, 1.05, facet));
    // 1.15 - 0.1 is 1.0499999999999998, not 1.05.
    EXPECT_FALSE(list_.FindFlatFacet({5000, 5000}, 1.15, facet));
}

TEST_F(MeshContact, PointsMoveAtMostTheReachTowardTheFacetCentre) {
    // Centre of facet 2: (5, 2/3, 2/3) mm, that is (50000, 6666.67) units.
    const RHVector3 far = list_.MoveTowardFacet({0, 6667}, 0.5, 2, 0.3);
    const double moved = std::hypot(far.x, far.y - 6667);
    EXPECT_NEAR(moved, 4000.0, 0.01);
    const RHVector3 near = list_.MoveTowardFacet({49000, 6000}, 0.5, 2, 0.3);
    EXPECT_DOUBLE_EQ(near.x, 50000.0);
    EXPECT_DOUBLE_EQ(near.z, 2.0 / 3.0);
    // A facet index outside the mesh leaves the point where it is.
    const RHVector3 stay = list_.MoveTowardFacet({10, 20}, 0.5, 99, 0.3);
    EXPECT_EQ(stay.x, 10.0);
    EXPECT_EQ(stay.z, 0.5);
}

TEST_F(MeshContact, DirectionComesFromTheFacetAndUpwardFacetsGetNoPoint) {
    // Downward: the normal itself.
    RHVector3 d = list_.AddMeshPoint({1000, 2000, 1.0}, true, 0, 0.3, 0);
    EXPECT_EQ(d.z, -1.0);
    // Vertical: (n.x, n.y, -0.1) normalised, slanting slightly down.
    d = list_.AddMeshPoint({1000, 2000, 1.0}, true, 2, 0.3, 0);
    EXPECT_NEAR(d.x, 1 / std::sqrt(1.01), 1e-12);
    EXPECT_NEAR(d.z, -0.1 / std::sqrt(1.01), 1e-12);
    ASSERT_EQ(list_.foundPoints.size(), 2u);
    EXPECT_DOUBLE_EQ(list_.foundPoints[1].position.x, 0.1);
    // Upward, or a facet index outside the mesh: nothing added.
    EXPECT_EQ(list_.AddMeshPoint({1000, 2000, 1.0}, true, 3, 0.3, 0).z, 1.0);
    EXPECT_TRUE(std::isnan(list_.AddMeshPoint({1000, 2000, 1.0}, true, 50, 0.3, 0).z));
    EXPECT_EQ(list_.foundPoints.size(), 2u);
    // The same place twice: one point in the set, one hexagon.
    EXPECT_EQ(list_.layerPointSet.points.size(), 1u);
    EXPECT_EQ(list_.layerHexagons.size(), 1u);
}

TEST_F(MeshContact, EdgeFacetPrefersTheDownwardFacetAtAVertex) {
    // One square polygon in file coordinates (minimum 0, 0); its corner (1, 0)
    // joins an edge cut from a sloped downward facet and one from a vertical one.
    list_.sliceMesh.facets.push_back({{0, 0, 0}, {0, 1, 0}, {1, 0, 1}});
    list_.sliceMesh.normals.clear();
    list_.sliceMesh.ComputeNormals();
    const int sloped = 5, vertical = 4;
    ASSERT_LT(list_.sliceMesh.normals[sloped].z, 0);
    list_.polygonLayers.layers = {{{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}, {"W"}}};
    list_.polygonLayers.BuildPaths(0, 0);
    list_.segmentLayers.layers = {{{0, 0, 1, 0, sloped},
                                   {1, 0, 1, 1, vertical},
                                   {1, 1, 0, 1, vertical},
                                   {0, 1, 0, 0, vertical}}};
    list_.segmentLayers.BuildEdgeFacets(list_.sliceMesh.normals);
    EXPECT_EQ(list_.FindEdgeFacet({10000, 0}, 0), sloped);
    EXPECT_EQ(list_.FindEdgeFacet({0, 0}, 0), sloped);
    // On an edge, and near one.
    EXPECT_EQ(list_.FindEdgeFacet({10000, 5000}, 0), vertical);
    EXPECT_EQ(list_.FindEdgeFacet({5000, -300}, 0), sloped);
    // A layer that does not exist gives facet 0.
    EXPECT_EQ(list_.FindEdgeFacet({5000, 0}, 9), 0);
}

TEST(SupportPointsList, CancelAtTheFirstLayerLeavesResultsAndRecordsAlone) {
    SupportPointsList list;
    list.thresholds = {40000, 50000, 30000, 25000};
    const Path big = Rect(0, 0, 200000, 200000);
    for (int k = 0; k < 30; ++k) {
        list.polygonLayers.paths.push_back({big});
        list.polygonLayers.layers.push_back({{{}}, {"W"}});
    }
    static int calls;
    calls = 0;
    list.callProgress = [](float, char* cancel) {
        ++calls;
        *cancel = 1;
    };
    list._items2.push_back(std::make_shared<SupportData>());
    std::vector<PointRecord> result{PointRecord{}};
    list.FindNecessarySupportPointsNew(0.3, result);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(result.size(), 1u);
    EXPECT_EQ(list._items2.size(), 1u);
}

// Layers 0 to 39 of a slab standing on the plate, and from a given layer up
// an island beside it: the island gets a point of its own at its first
// layer, however narrow or low it is and however near another island.
TEST(SupportPointsList, EveryIslandGetsAPoint) {
    const Path slab = Rect(0, 0, 100000, 100000);
    struct Case {
        const char* name;
        int from;             // the islands' first layer
        Paths islands;        // their contours
        std::size_t atLeast;  // points in each island at its first layer
    } cases[] = {
        // Edges of 0.5 mm: the walk's fallback ends without a point.
        {"narrow", 30, {Rect(150000, 0, 155000, 5000)}, 1},
        // At 1.05 mm the walk samples nothing.
        {"low", 10, {Rect(150000, 0, 230000, 80000)}, 5},
        // Two tips 0.9 mm apart: each crowds out the other's candidates.
        {"crowded", 30, {Rect(150000, 0, 156000, 6000), Rect(159000, 0, 165000, 6000)}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SupportPointsList list;
        list.thresholds = {40000, 50000, 30000, 25000};
        for (int k = 0; k < 40; ++k) {
            Paths layer{slab};
            if (k >= c.from) layer.insert(layer.end(), c.islands.begin(), c.islands.end());
            list.polygonLayers.paths.push_back(layer);
            list.polygonLayers.layers.push_back({std::vector<std::vector<Point2d>>(layer.size()),
                                                 std::vector<std::string>(layer.size(), "W")});
        }
        std::vector<PointRecord> result;
        list.FindNecessarySupportPointsNew(0.3, result);
        const double z = std::round((c.from * 0.1 + 0.05) * 100) / 100;
        for (const Path& island : c.islands) {
            std::size_t inside = 0;
            for (const PointRecord& p : result) {
                const IntPoint at{static_cast<ClipperLib::cInt>(std::llround(p[1] * 10000)),
                                  static_cast<ClipperLib::cInt>(std::llround(p[2] * 10000))};
                if (p[3] == z && ClipperLib::PointInPolygon(at, island) != 0) ++inside;
            }
            EXPECT_GE(inside, c.atLeast);
        }
        // The slab stands on the plate: its first layer gets none.
        for (const PointRecord& p : result) EXPECT_GT(p[1], 10.0);
    }
}

TEST(SupportPointsList, NonPositiveSpacingsFindNothingInsteadOfLoopingForever) {
    SupportPointsList list;
    list.thresholds = {40000, 0, 30000, 25000};
    list.polygonLayers.paths = {{Rect(0, 0, 200000, 200000)}};
    list.polygonLayers.layers = {{{{}}, {"W"}}};
    std::vector<PointRecord> result;
    list.FindNecessarySupportPointsNew(0.3, result);
    EXPECT_TRUE(result.empty());
    EXPECT_TRUE(list.foundPoints.empty());
}

}  // namespace
}  // namespace JovSupport
