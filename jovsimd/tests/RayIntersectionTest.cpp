/*
 * Checks ray against triangle and segment against box tests with small hand-worked shapes whose
 * answers can be followed on paper. A table of single triangles runs through the nearest-hit,
 * any-hit and matrix forms, which must agree; longer soups then cover batches, ties, partial
 * corner counts and translation. The segment tests follow the same table style and pin which flags
 * a call writes. The last part reaches the private lane helpers through member pointers and
 * compares them with the public results or with worked numbers, so a change to lane order, miss
 * values or rounding shows up there first.
 */
#include "jovsimd/RayIntersection.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <random>
#include <vector>

#include "Float4Ops.h"
#include "GuardedBuffer.h"
#include "jovsimd/LineIntersection.h"

namespace {

using jovsimd::testing::GuardedBuffer;

const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// One ray against one triangle. The distance is measured in multiples of the direction vector, not
// in world units, and is not read when hit is false.
struct RayCase {
    const char* name;
    std::vector<float> triangle;  // nine floats
    float origin[3];
    float direction[3];
    bool hit;
    float distance;  // when hit
};

class RayCases : public ::testing::TestWithParam<RayCase> {};

// Runs each case through three entry points that must give the same yes or no. The index starts at
// -3, which no hit can produce, so the test can tell an untouched index from a written one.
TEST_P(RayCases, NearestAndAnyHitAgree) {
    const RayCase& c = GetParam();
    const RayIntersection ray;
    GuardedBuffer<float> soup(c.triangle);
    int index = -3;
    float distance = 0;
    EXPECT_EQ(ray.RayIntersectTriangle(soup.data(), 3, c.origin, c.direction, index, distance),
              c.hit);
    EXPECT_EQ(ray.RayIntersectTriangle(soup.data(), 3, c.origin, c.direction), c.hit);
    EXPECT_EQ(ray.RayIntersectSelection(soup.data(), 3, kIdentity[0], kIdentity[1], kIdentity[2],
                                        kIdentity[3], c.origin, c.direction),
              c.hit);
    if (c.hit) {
        EXPECT_EQ(index, 0);
        EXPECT_FLOAT_EQ(distance, c.distance);
    } else {
        // On a miss the caller's index is left alone while the distance is overwritten with
        // FLT_MAX. Callers must therefore go by the return value and not by the index.
        EXPECT_EQ(index, -3);
        EXPECT_EQ(distance, FLT_MAX);
    }
}

// A right triangle in the plane z = 0 whose interior is x > 0, y > 0, x + y < 1. Its corners run
// counterclockwise seen from +z, so a ray going down meets the front face.
const std::vector<float> kUnit = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// Each name becomes part of a test name, so it must be unique and hold only letters, digits or
// underscores. LongDirection starts at z = 1 and moves 2 per unit of distance, hence 0.5. Edges
// and corners count as hits. TinyTriangle pins a miss although the ray passes inside the outline:
// 2e-4 + 2e-4 is below the leg length of 1e-3.
INSTANTIATE_TEST_SUITE_P(
    Triangles, RayCases,
    ::testing::Values(
        RayCase{"Interior", kUnit, {0.25f, 0.25f, 1}, {0, 0, -1}, true, 1.0f},
        RayCase{"FromBehindTheBackFace", kUnit, {0.25f, 0.25f, -1}, {0, 0, 1}, true, 1.0f},
        RayCase{"LongDirection", kUnit, {0.25f, 0.25f, 1}, {0, 0, -2}, true, 0.5f},
        RayCase{"Miss", kUnit, {2, 2, 1}, {0, 0, -1}, false, 0},
        RayCase{"Edge", kUnit, {0.5f, 0, 1}, {0, 0, -1}, true, 1.0f},
        RayCase{"Hypotenuse", kUnit, {0.5f, 0.5f, 1}, {0, 0, -1}, true, 1.0f},
        RayCase{"Corner", kUnit, {1, 0, 1}, {0, 0, -1}, true, 1.0f},
        RayCase{"Parallel", kUnit, {-1, 0.25f, 0}, {1, 0, 0}, false, 0},
        RayCase{"Degenerate", {0, 0, 0, 1, 0, 0, 2, 0, 0}, {0.5f, 0, 1}, {0, 0, -1}, false, 0},
        RayCase{"TinyTriangle",
                {0, 0, 0, 1e-3f, 0, 0, 0, 1e-3f, 0},
                {2e-4f, 2e-4f, 1},
                {0, 0, -1},
                false,
                0},
        RayCase{"BehindOrigin", kUnit, {0.25f, 0.25f, -1}, {0, 0, -1}, false, 0},
        RayCase{"OriginOnTriangle", kUnit, {0.25f, 0.25f, 0}, {0, 0, -1}, true, 0.0f},
        // Seen from the back the distance comes out as -0: still a hit at 0.
        RayCase{"OriginOnTriangleFacingAway", kUnit, {0.25f, 0.25f, 0}, {0, 0, 1}, true, 0.0f}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

// Unit triangles in the plane z = height, shifted sideways by dx.
std::vector<float> Plate(float dx, float height) {
    // The right angle sits at (dx, 0) and both legs are 1 long. With kAbove and kDown, a plate at
    // dx = 0 is hit at distance 10 - height, and one at dx = 5 or more is missed.
    return {dx, 0, height, dx + 1, 0, height, dx, 1, height};
}

// Joins the triangles in argument order, so a triangle's position in the list is the index a hit
// reports. Each adds nine floats, that is three to the corner count passed to the ray tests.
std::vector<float> Soup(std::initializer_list<std::vector<float>> triangles) {
    std::vector<float> s;
    for (const auto& t : triangles) s.insert(s.end(), t.begin(), t.end());
    return s;
}

const float kDown[3] = {0, 0, -1};
const float kAbove[3] = {0.25f, 0.25f, 10};

// Five triangles make 15 corners: one full batch of four and one left over. The hit at height 2
// gives 10 - 2 = 8, and the index must count from the start of the soup, not from the start of the
// batch.
TEST(RayIntersection, FifthTriangleInSecondBatchReportsIndexFour) {
    GuardedBuffer<float> soup(
        Soup({Plate(5, 0), Plate(6, 0), Plate(7, 0), Plate(8, 0), Plate(0, 2)}));
    const RayIntersection ray;
    int index = -1;
    float distance = 0;
    ASSERT_TRUE(ray.RayIntersectTriangle(soup.data(), 15, kAbove, kDown, index, distance));
    EXPECT_EQ(index, 4);
    EXPECT_FLOAT_EQ(distance, 8.0f);
    EXPECT_TRUE(ray.RayIntersectTriangle(soup.data(), 15, kAbove, kDown));
}

// Height 1 gives distance 9 and height 3 gives 7. Index 2 lies in the first batch and 6 and 7 in
// the second, so a later batch may replace the result only when it is strictly nearer.
TEST(RayIntersection, NearestWinsAndTiesGoToTheLowerIndex) {
    const RayIntersection ray;
    int index = -1;
    float distance = 0;
    // Far at 0, near at 2, equally near at 6 and 7 (second batch).
    GuardedBuffer<float> soup(Soup({Plate(0, 1), Plate(5, 0), Plate(0, 3), Plate(5, 0), Plate(5, 0),
                                    Plate(5, 0), Plate(0, 3), Plate(0, 3)}));
    ASSERT_TRUE(ray.RayIntersectTriangle(soup.data(), 24, kAbove, kDown, index, distance));
    EXPECT_EQ(index, 2);
    EXPECT_FLOAT_EQ(distance, 7.0f);
}

TEST(RayIntersection, CornersBeyondTheCountAreNeverHit) {
    // Only the third triangle is in the ray's path; counts of 6, 7 and 8
    // corners cover two triangles, so it is never tested.
    GuardedBuffer<float> soup(Soup({Plate(5, 0), Plate(6, 0), Plate(0, 0)}));
    const RayIntersection ray;
    for (int count : {0, 2, 6, 7, 8}) {
        int index = 42;
        float distance = 0;
        EXPECT_FALSE(ray.RayIntersectTriangle(soup.data(), count, kAbove, kDown, index, distance));
        EXPECT_EQ(index, 42);
        EXPECT_EQ(distance, FLT_MAX);
        EXPECT_FALSE(ray.RayIntersectTriangle(soup.data(), count, kAbove, kDown));
    }
    // The control for the loop above: with 9 corners the third triangle counts and is hit, so the
    // misses come from the count and not from the geometry.
    int index = 0;
    float distance = 0;
    EXPECT_TRUE(ray.RayIntersectTriangle(soup.data(), 9, kAbove, kDown, index, distance));
    EXPECT_EQ(index, 2);
}

// The matrix moves the plate from z = 0 to z = -4, so the ray from z = 10 travels 14.
TEST(RayIntersection, MatrixFormsMoveTheSoup) {
    // Rows in memory order: translation (0, 0, -4) in r3.
    const float r0[4] = {1, 0, 0, 0}, r1[4] = {0, 1, 0, 0}, r2[4] = {0, 0, 1, 0},
                r3[4] = {0, 0, -4, 1};
    GuardedBuffer<float> soup(Soup({Plate(0, 0)}));
    const RayIntersection ray;
    int index = -1;
    float distance = 0;
    ASSERT_TRUE(
        ray.RayIntersectTriangle(soup.data(), 3, r0, r1, r2, r3, kAbove, kDown, index, distance));
    EXPECT_FLOAT_EQ(distance, 14.0f);
    EXPECT_TRUE(ray.RayIntersectSelection(soup.data(), 3, r0, r1, r2, r3, kAbove, kDown));
    // Starting at z = -2 and going up, the ray has the moved plate behind it, but would hit the
    // plate at z = 0 if the matrix were ignored.
    const float up[3] = {0, 0, 1}, below[3] = {0.25f, 0.25f, -2};
    EXPECT_FALSE(ray.RayIntersectSelection(soup.data(), 3, r0, r1, r2, r3, below, up));
}

// Both ends have four floats because the vector overload loads four at a time. The fourth value
// must not affect the result.
struct SegmentCase {
    const char* name;
    float start[4];
    float end[4];
    bool hit;
};

TEST(LineIntersection, SegmentAgainstBoxCases) {
    // Box from (0,0,0) to (1,1,1), given once in order and once swapped.
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    const SegmentCase cases[] = {
        {"Inside", {0.2f, 0.2f, 0.2f, 0}, {0.8f, 0.7f, 0.6f, 0}, true},
        {"Through", {-1, 0.5f, 0.5f, 0}, {2, 0.5f, 0.5f, 0}, true},
        {"EndsOnFace", {-1, 0.5f, 0.5f, 0}, {0, 0.5f, 0.5f, 0}, true},
        {"StopsShort", {-1, 0.5f, 0.5f, 0}, {-0.1f, 0.5f, 0.5f, 0}, false},
        {"PointsAway", {-1, 0.5f, 0.5f, 0}, {-2, 0.5f, 0.5f, 0}, false},
        {"PassesBeside", {-1, 2, 0.5f, 0}, {2, 2, 0.5f, 0}, false},
        {"Diagonal", {-1, -1, -1, 0}, {2, 2, 2, 0}, true},
        {"FourthLaneIgnored", {0.2f, 0.2f, 0.2f, -100}, {0.8f, 0.8f, 0.8f, 100}, true},
        // Lying in a face plane touches the box, whichever axis and corner order.
        {"InFaceXLow", {0, 0.2f, 0.5f, 0}, {0, 0.8f, 0.5f, 0}, true},
        {"InFaceXHigh", {1, 0.2f, 0.5f, 0}, {1, 0.8f, 0.5f, 0}, true},
        {"InFaceYLow", {0.2f, 0, 0.5f, 0}, {0.8f, 0, 0.5f, 0}, true},
        {"InFaceZLow", {0.2f, 0.5f, 0, 0}, {0.8f, 0.5f, 0, 0}, true},
        {"InFaceZHigh", {0.2f, 0.5f, 1, 0}, {0.8f, 0.5f, 1, 0}, true},
        {"AlongAnEdge", {0, 0, -1, 0}, {0, 0, 2, 0}, true},
        {"InFacePlaneBeside", {0, 2, 0.5f, 0}, {0, 3, 0.5f, 0}, false},
        {"InFacePlaneStopsShort", {0, 0.5f, -1, 0}, {0, 0.5f, -0.1f, 0}, false},
        {"PointOnAFace", {0.5f, 0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}, true},
        {"ParallelOutside", {-0.5f, 0.2f, 0.5f, 0}, {-0.5f, 0.8f, 0.5f, 0}, false},
    };
    const LineIntersection line;
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBuffer<float> first(std::vector<float>{lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]});
        // Box k lies between the corners at first[3k] and second[3k]. Box 0 gets them as low and
        // high, box 1 as high and low, so both flags must match whatever the corner order.
        GuardedBuffer<float> second(std::vector<float>{hi[0], hi[1], hi[2], lo[0], lo[1], lo[2]});
        GuardedBuffer<bool> hits(2);
        // The call does not clear the flags of missed boxes, so they have to start as false for
        // the miss cases to mean anything.
        hits[0] = hits[1] = false;
        line.IntersectLineAABB(hits.data(), c.start, c.end, first.data(), second.data(), 2);
        EXPECT_EQ(hits[0], c.hit);
        EXPECT_EQ(hits[1], c.hit);
#if JOVSIMD_FLOAT4_IS_M128
        bool vectorHits[2] = {false, false};
        line.IntersectLineAABB(vectorHits, _mm_loadu_ps(c.start), _mm_loadu_ps(c.end), first.data(),
                               second.data(), 2);
        EXPECT_EQ(vectorHits[0], c.hit);
#endif
    }
}

// The segment from (5, 5, 5) to (6, 6, 6) misses the box, yet the flag stays true. This lets a
// caller gather hits over several calls, but it must clear the flags itself before the first.
TEST(LineIntersection, MissedBoxesKeepTheirFlags) {
    const float s[4] = {5, 5, 5, 0}, e[4] = {6, 6, 6, 0};
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    bool hits[1] = {true};
    LineIntersection().IntersectLineAABB(hits, s, e, lo, hi, 1);
    EXPECT_TRUE(hits[0]);
}

// ---- Lane helpers ----
// They are private and exported; explicit instantiation may name private
// members, which gives the tests pointers to them.

template <typename Tag, auto Member>
struct PrivateAccess {
    // Being defined inside the template, this friend comes into existence when the template is
    // instantiated, as an ordinary function that captures the member pointer. The pointer must
    // convert to Tag::type, so a changed helper signature stops the build here.
    friend typename Tag::type Get(Tag) { return Member; }
};

// Nine pointers to four floats each, one coordinate of one corner for four triangles, then the
// ray's origin and direction as scalars shared by all lanes.
struct CoreTag {
    using type = JovFloat4 (RayIntersection::*)(const float*, const float*, const float*,
                                                const float*, const float*, const float*,
                                                const float*, const float*, const float*, float,
                                                float, float, float, float, float) const;
    // Declares the function that PrivateAccess defines. Argument-dependent lookup finds it through
    // the tag, which is why the tests call Get with a tag object.
    friend type Get(CoreTag);
};
struct MinResultTag {
    using type = void (RayIntersection::*)(JovFloat4, int, int&, float&) const;
    friend type Get(MinResultTag);
};
struct DotTag {
    using type = JovFloat4 (RayIntersection::*)(const JovFloat4*, const JovFloat4*) const;
    friend type Get(DotTag);
};
struct CrossTag {
    using type = void (RayIntersection::*)(JovFloat4*, const JovFloat4*, const JovFloat4*) const;
    friend type Get(CrossTag);
};
struct SubTag {
    using type = void (RayIntersection::*)(JovFloat4*, const JovFloat4*, const JovFloat4*) const;
    friend type Get(SubTag);
};
struct WorldVertexTag {
    using type = void (RayIntersection::*)(float*, const float*, JovFloat4, JovFloat4, JovFloat4,
                                           JovFloat4) const;
    friend type Get(WorldVertexTag);
};

// These instantiations create the Get functions. A tag may be instantiated once, since a second
// member for the same tag would define the same function again. A helper must not be overloaded,
// because auto cannot deduce a type from an overload set.
template struct PrivateAccess<CoreTag, &RayIntersection::RayIntersectTriangleCore>;
template struct PrivateAccess<MinResultTag, &RayIntersection::GetMinResult>;
template struct PrivateAccess<DotTag, &RayIntersection::multi_dot_ps>;
template struct PrivateAccess<CrossTag, &RayIntersection::multi_mul_ps>;
template struct PrivateAccess<SubTag, &RayIntersection::multi_sub>;
template struct PrivateAccess<WorldVertexTag, &RayIntersection::ToWorldVertex>;

std::vector<float> Lanes(JovFloat4 v) {
    float f[4];
    jovsimd::Store4(f, v);
    return std::vector<float>(f, f + 4);
}

// Goes through an array so that the first argument is lane 0, the reverse of the argument order of
// _mm_set_ps.
JovFloat4 Four(float a, float b, float c, float d) {
    const float f[4] = {a, b, c, d};
    return jovsimd::Load4(f);
}

TEST(RayIntersectionLanes, CoreGivesEachTrianglesDistanceOrMinusOne) {
    // Random batches of four around the ray; each lane must match the
    // public test of its triangle alone, bit for bit.
    std::mt19937 rng(41);
    // The engine's sequence is fixed by the standard, but the distribution's mapping is not, so
    // the triangles may differ between standard libraries. The checks below must not rely on
    // particular values.
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    const RayIntersection ray;
    const float origin[3] = {0.1f, 0.2f, 5.0f}, direction[3] = {0.05f, -0.1f, -1.0f};
    int hits = 0, misses = 0;
    for (int round = 0; round < 200; ++round) {
        float corner[9][4];  // p0x, p0y, p0z, p1x, ... of four triangles
        // The same four triangles in the public layout, nine floats in a row for each. Row k of
        // corner and offset k here mean the same coordinate: lane 2, k = 4 is p1y of the third
        // triangle, stored at 22.
        std::vector<float> triangles(36);
        for (int lane = 0; lane < 4; ++lane) {
            for (int k = 0; k < 9; ++k) {
                corner[k][lane] = coordinate(rng);
                triangles[lane * 9 + k] = corner[k][lane];
            }
        }
        if (round == 0) {
            // A degenerate lane: all three corners at one point (det = 0).
            for (int k = 3; k < 9; ++k) corner[k][3] = triangles[27 + k] = corner[k % 3][3];
        }
        const JovFloat4 result = (ray.*Get(CoreTag{}))(
            corner[0], corner[1], corner[2], corner[3], corner[4], corner[5], corner[6], corner[7],
            corner[8], origin[0], origin[1], origin[2], direction[0], direction[1], direction[2]);
        const std::vector<float> lanes = Lanes(result);
        for (int lane = 0; lane < 4; ++lane) {
            int index = -1;
            float distance = 0;
            const bool hit = ray.RayIntersectTriangle(triangles.data() + lane * 9, 3, origin,
                                                      direction, index, distance);
            if (hit) {
                // Comparing bits also tells -0 from 0 and allows no rounding difference, so both
                // paths have to give exactly the same float.
                EXPECT_EQ(std::bit_cast<std::uint32_t>(lanes[lane]),
                          std::bit_cast<std::uint32_t>(distance))
                    << round << "/" << lane;
                ++hits;
            } else {
                EXPECT_EQ(lanes[lane], -1.0f) << round << "/" << lane;
                ++misses;
            }
        }
    }
    // Keeps the loop from passing with nearly all of the 800 lanes on one side. The limits are
    // loose because the mix depends on the random values.
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
}

// Negative lanes are misses and zero is a hit. With no hit this helper writes index -1, unlike the
// public test, which keeps the caller's index; starting at 99 makes that write visible.
TEST(RayIntersectionLanes, MinResultTakesTheSmallestHitAmongCountedLanes) {
    struct Case {
        const char* name;
        float lanes[4];
        int laneCount;
        int index;
        float distance;
    };
    const Case cases[] = {
        {"TieGoesToLowerLane", {3, -1, 2, 2}, 4, 2, 2},
        {"LanesPastTheCountIgnored", {3, -1, 2, 0.5f}, 2, 0, 3},
        {"HitAtZero", {-1, 0, 1, 0}, 4, 1, 0},
        {"NoHit", {-1, -1, -1, 5}, 3, -1, FLT_MAX},
        {"NoLanes", {1, 1, 1, 1}, 0, -1, FLT_MAX},
    };
    const RayIntersection ray;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int index = 99;
        float distance = 0;
        (ray.*Get(MinResultTag{}))(Four(c.lanes[0], c.lanes[1], c.lanes[2], c.lanes[3]),
                                   c.laneCount, index, distance);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(distance, c.distance);
    }
}

TEST(RayIntersectionLanes, VectorHelpersWorkLaneByLane) {
    const RayIntersection ray;
    // Lane k of a is (k + 1) * (1, 2, 3); b is (4, 5, 6) in lane 0 and the
    // unit vectors x, y, z in lanes 1 to 3.
    const JovFloat4 a[3] = {Four(1, 2, 3, 4), Four(2, 4, 6, 8), Four(3, 6, 9, 12)};
    const JovFloat4 b[3] = {Four(4, 1, 0, 0), Four(5, 0, 1, 0), Four(6, 0, 0, 1)};
    // Lane 0 is 4 + 10 + 18 = 32. The unit vectors in the other lanes pick out one component each:
    // x of (2, 4, 6), y of (3, 6, 9) and z of (4, 8, 12).
    EXPECT_EQ(Lanes((ray.*Get(DotTag{}))(a, b)), (std::vector<float>{32, 2, 6, 12}));
    JovFloat4 out[3];
    (ray.*Get(CrossTag{}))(out, a, b);
    // (1,2,3) x (4,5,6) = (-3, 6, -3); 2*(1,2,3) x x = (0, 6, -4); ...
    EXPECT_EQ(Lanes(out[0]), (std::vector<float>{-3, 0, -9, 8}));
    EXPECT_EQ(Lanes(out[1]), (std::vector<float>{6, 6, 0, -4}));
    EXPECT_EQ(Lanes(out[2]), (std::vector<float>{-3, -4, 3, 0}));
    (ray.*Get(SubTag{}))(out, a, b);
    EXPECT_EQ(Lanes(out[0]), (std::vector<float>{-3, 1, 3, 4}));
    EXPECT_EQ(Lanes(out[2]), (std::vector<float>{-3, 6, 9, 11}));

    // World vertex: all four lanes of r3 take part.
    const float point[3] = {2, 3, 4};
    // Four floats, since the helper fills all lanes although the point has three. The result is 2
    // * r0 + 3 * r1 + 4 * r2 + r3: the first lane is 2 + 10 = 12 and the last 2 + 3 + 4 + 40 = 49.
    float world[4];
    (ray.*Get(WorldVertexTag{}))(world, point, Four(1, 0, 0, 1), Four(0, 1, 0, 1), Four(0, 0, 1, 1),
                                 Four(10, 20, 30, 40));
    EXPECT_EQ(std::vector<float>(world, world + 4), (std::vector<float>{12, 23, 34, 49}));
}

}  // namespace
