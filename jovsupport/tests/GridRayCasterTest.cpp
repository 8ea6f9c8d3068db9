/*
 * Tests ray casts against a model's triangles through a cube grid, along with the box test, hit
 * sorting, world mesh and first-step candidates. GridOf turns a triangle soup into a generator
 * with model and grid, and the casters are built over that generator's grid, model and transform.
 * Small blocks have hits that can be worked out by hand. Larger scenes are compared with a plain
 * loop over the triangles, between teams of 1 and 8 threads, or both.
 */
#include "construction/GridRayCaster.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include <omp.h>

#include "SupportTestSupport.h"
#include "construction/SupportConstruction.h"
#include "core/SupportMeshsCylinder.h"
#include "testing/MeshFixtures.h"

namespace JovSupport {
namespace {

/// A cylinder generator holding the soup as its model, with its grid built.
std::unique_ptr<SupportMeshsCylinder> GridOf(const jov::testing::Soup& soup) {
    // The order matters: the model is filled before its box is measured, the box is taken in world
    // space through trans, and the cubes exist before they are centred and marked.
    auto gen = std::make_unique<SupportMeshsCylinder>(1, 1, 0.0f, 0, 0, 0, 200.0f, 200.0f);
    const auto image = test::ImageOf(soup);
    StlImageToTopoModel(image.data(), image.size(), gen->model);
    gen->modelBox.Reset();
    for (const TopoVertex& v : gen->model.vertices) gen->modelBox.Add(gen->trans.Apply(v.position));
    gen->BuildCubeSpace();
    gen->CentreCubes();
    gen->MarkReachableCubes();
    return gen;
}

class GridRayCasterTest : public ::testing::Test {
  protected:
    // A 6 x 6 x 4 block standing on the plate at x, y 2 .. 8; grid from 0.
    std::unique_ptr<SupportMeshsCylinder> gen = GridOf(jov::testing::Box(2, 2, 0, 8, 8, 4));
    // Declared after gen because its initializer dereferences gen, and members are initialized in
    // order of declaration.
    GridRayCaster rays{gen->cubeSpaceforNewsup, gen->model, gen->trans};
};

TEST_F(GridRayCasterTest, GridCastFindsTheNearestUpwardFace) {
    // The direction need not have unit length. After a hit it holds the vector from the origin to
    // the hit, here from z 10 down to 4, and its old length of 2 is gone.
    RHVector3 d(0.0, 0.0, -2.0), hit, normal;
    ASSERT_TRUE(rays.rayCastGrid(RHVector3(5.0, 5.0, 10.0), d, 0.01, hit, normal));
    EXPECT_EQ(hit, RHVector3(5.0, 5.0, 4.0));
    EXPECT_EQ(normal, RHVector3(0.0, 0.0, 1.0));
    EXPECT_EQ(d, RHVector3(0.0, 0.0, -6.0));  // the hit vector
}

TEST_F(GridRayCasterTest, BackFacesAndFacesBehindTheOriginDoNotCount) {
    struct Case {
        RHVector3 origin, direction;
    };
    // From inside downward (bottom seen from its back), and upward from above.
    for (const Case& c : {Case{{5, 5, 2}, {0, 0, -1}}, Case{{5, 5, 6}, {0, 0, 1}}}) {
        // hit and normal start at 9 to show that a miss clears them, while the direction stays as
        // it was.
        RHVector3 d = c.direction, hit(9, 9, 9), normal(9, 9, 9);
        EXPECT_FALSE(rays.rayCastGrid(c.origin, d, 0.0, hit, normal));
        EXPECT_EQ(hit, RHVector3());
        EXPECT_EQ(normal, RHVector3());
        EXPECT_EQ(d, c.direction);
    }
}

TEST_F(GridRayCasterTest, FacingFilterDropsWallsOnlyWhereItApplies) {
    const RHVector3 origin(0.5, 5.0, 2.0);
    RHVector3 d(1.0, 0.0, 0.0), hit, normal;
    // The wall at x = 2 has the normal (-1, 0, 0) with no upward part. The threshold 0.01 rejects
    // it; 0.0 lets it through.
    EXPECT_FALSE(rays.rayCastGrid(origin, d, 0.01, hit, normal));
    d = RHVector3(1.0, 0.0, 0.0);
    ASSERT_TRUE(rays.rayCastGrid(origin, d, 0.0, hit, normal));
    EXPECT_EQ(hit, RHVector3(2.0, 5.0, 2.0));
    EXPECT_EQ(normal, RHVector3(-1.0, 0.0, 0.0));
    // The near cast tests its cubes without the filter.
    d = RHVector3(1.0, 0.0, 0.0);
    // 0, 2, 1 is the cube holding the origin: 0.5, 5 and 2 divided by the cube size of 2, rounded
    // down. The hit vector is 2 - 0.5 = 1.5 long.
    ASSERT_TRUE(rays.rayCastNear(origin, d, 0.5, 0, 2, 1, hit, normal));
    EXPECT_EQ(hit, RHVector3(2.0, 5.0, 2.0));
    EXPECT_EQ(d, RHVector3(1.5, 0.0, 0.0));
}

TEST_F(GridRayCasterTest, AroundCastReturnsTheFirstCubeWithHitsAndSkipsCubesOutsideTheGrid) {
    std::vector<RayHit> hits;
    // Unlike a hit of the other casts, this one leaves a unit direction behind and keeps the
    // distance in the hit record: from z 5 to the top at 4 is 1.
    RHVector3 d(0.0, 0.0, -3.0);
    ASSERT_TRUE(rays.rayCastAround(RHVector3(5.0, 5.0, 5.0), d, 0.0, 2, 2, 2, hits));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_DOUBLE_EQ(hits[0].distance, 1.0);
    EXPECT_EQ(d, RHVector3(0.0, 0.0, -1.0));  // made unit
    const CubeMatrix& grid = gen->cubeSpaceforNewsup;
    RHVector3 e(0.0, 0.0, -1.0);
    EXPECT_FALSE(rays.rayCastAround(RHVector3(5, 5, 5), e, 0.0, grid.nx + 3, 2, 2, hits));
    EXPECT_FALSE(rays.rayCastAround(RHVector3(5, 5, 5), e, 0.0, 2, 2, grid.nz + 5, hits));
}

// Compares the grid walk with the smallest positive distance over the triangles. At (4, 9) the ray
// down from 20 meets the arm's top at 12, length 8, and the ray up from -1 meets its underside at
// 10, length 11. Rays at y = 6 and y = 13 pass beside the model, so the two ways must agree on
// misses as well.
TEST(GridRayCaster, VerticalGridCastsMatchATestOfEveryTriangle) {
    // A T shape: the arm's underside and the plate-standing stem.
    jov::testing::Soup soup = jov::testing::Box(8, 8, 0, 12, 12, 10);
    soup.Append(jov::testing::Box(0, 8, 10, 20, 12, 12));
    const auto gen = GridOf(soup);
    const GridRayCaster rays(gen->cubeSpaceforNewsup, gen->model, gen->trans);
    const int triangles = static_cast<int>(gen->model.triangles.size());
    // Origins inside cubes, on cube face planes (x and y multiples of 2 from
    // the grid's corner at -2) and on the model's own edges.
    for (double x : {-1.0, 0.0, 1.0, 2.0, 4.0, 7.5, 8.0, 10.0, 12.0, 19.0, 20.0}) {
        for (double y : {6.0, 8.0, 9.0, 10.0, 12.0, 13.0}) {
            for (double dz : {-1.0, 1.0}) {
                const RHVector3 origin(x, y, dz < 0 ? 20.0 : -1.0);
                double best = std::numeric_limits<double>::infinity();
                for (int i = 0; i < triangles; ++i) {
                    const TopoTriangle& t = rays.WorldTriangle(i);
                    double d = 0, u = 0, v = 0;
                    if (RayHitsTriangle(t, origin, RHVector3(0, 0, dz), d, u, v) && d > 0 &&
                        d < best)
                        best = d;
                }
                RHVector3 dir(0, 0, dz), hit, normal;
                const bool found = rays.rayCastGrid(origin, dir, 0.0, hit, normal);
                EXPECT_EQ(found, best < std::numeric_limits<double>::infinity()) << x << " " << y;
                if (found) {
                    EXPECT_NEAR(dir.Length(), best, 1e-6) << x << " " << y;
                }
            }
        }
    }
}

// Oblique casts over a sphere's grid (several hundred cubes with triangles,
// cast on the threads) on teams of 1 and 8: the same hit, normal and
// direction bit for bit, and the nearest front face of every triangle.
TEST(GridRayCaster, ObliqueGridCastsAreTheSameOnEveryTeam) {
    jov::testing::Soup soup = jov::testing::SphereWithTriangles(12.0f, 20000);
    soup.Transform(0, 0, 0, 40.0f, 30.0f, 14.0f);
    const auto gen = GridOf(soup);
    const GridRayCaster rays(gen->cubeSpaceforNewsup, gen->model, gen->trans);
    std::size_t occupied = 0;
    for (const Cube& c : gen->cubeSpaceforNewsup.cubes) occupied += !c.triangleRefs.empty();
    // A check on the scene itself: if a change of sphere or cube size left fewer cubes with
    // triangles, the casts below would no longer exercise a large grid.
    ASSERT_GE(occupied, 256u);
    const int triangles = static_cast<int>(gen->model.triangles.size());
    // The thread count stays in force after the test, so the old one is kept and put back.
    const int previous = omp_get_max_threads();
    int hits = 0;
    // Inside (back faces only: no hit), above, beside and below the sphere.
    for (const RHVector3 origin : {RHVector3(40, 30, 14), RHVector3(41, 29, 40),
                                   RHVector3(70, 33, 15), RHVector3(12, 5, 4)}) {
        for (const RHVector3 direction :
             {RHVector3(0.05, 0.02, -1), RHVector3(-1, -0.08, -0.02), RHVector3(1, 0.9, 0.3),
              RHVector3(-0.1, 0.01, -1), RHVector3(-1, 0.1, 0.05), RHVector3(0.3, -0.2, -1)}) {
            SCOPED_TRACE(origin.ToString() + " " + direction.ToString());
            RHVector3 dir[2], hit[2], normal[2];
            bool found[2];
            for (int team = 0; team < 2; ++team) {
                omp_set_num_threads(team == 0 ? 1 : 8);
                // Each team starts from a fresh copy, since a cast overwrites the direction on a
                // hit.
                dir[team] = direction;
                found[team] = rays.rayCastGrid(origin, dir[team], 0.0, hit[team], normal[team]);
            }
            EXPECT_EQ(found[0], found[1]);
            EXPECT_TRUE(ExactlyEqual(dir[0], dir[1]));
            EXPECT_TRUE(ExactlyEqual(hit[0], hit[1]));
            EXPECT_TRUE(ExactlyEqual(normal[0], normal[1]));
            // Normalized so that the distances from RayHitsTriangle are lengths, comparable with
            // the hit vector.
            RHVector3 unit = direction;
            unit.Normalize();
            double best = std::numeric_limits<double>::infinity();
            for (int i = 0; i < triangles; ++i) {
                double d = 0, u = 0, v = 0;
                if (RayHitsTriangle(rays.WorldTriangle(i), origin, unit, d, u, v) && d > 0 &&
                    d < best)
                    best = d;
            }
            EXPECT_EQ(found[0], best < std::numeric_limits<double>::infinity());
            if (found[0]) {
                EXPECT_NEAR(dir[0].Length(), best, 1e-5);
                ++hits;
            }
        }
    }
    omp_set_num_threads(previous);
    // Two misses agree trivially, so some of the 24 casts have to hit for the comparison to mean
    // anything.
    EXPECT_GE(hits, 4);
}

// The world vertices and normals of a sphere whose triangles name some
// vertices at other positions (the last corner naming a vertex gives its
// position) on teams of 1 and 8: those of the walk over the triangles.
TEST(GridRayCaster, WorldMeshIsTheSameOnEveryTeam) {
    jov::testing::Soup soup = jov::testing::SphereWithTriangles(12.0f, 20000);
    soup.Transform(0, 0, 0, 40.0f, 30.0f, 14.0f);
    const auto gen = GridOf(soup);
    // Shifts one corner of every 997th triangle, starting at 5, so that it can disagree with its
    // neighbours about a shared vertex: triangle 5 has corner 2 moved by 0.25 * 5 = 1.25. The
    // result then depends on which corner writes last, and the threads must settle on the same one
    // as the serial walk.
    for (std::size_t t = 5; t < gen->model.triangles.size(); t += 997)
        gen->model.triangles[t].corners[t % 3].position.x += 0.25 * static_cast<double>(t % 7);
    // An index outside the vertex list must not write a world vertex, yet the triangle still gets
    // its normal.
    gen->model.triangles[9].corners[1].index = -4;
    // A turn about z with cosine 0.6 and sine 0.8 plus a shift, so that positions or normals left
    // untransformed would be noticed.
    gen->trans = Matrix4::FromArray(
        std::array<float, 16>{0.6f, -0.8f, 0, 3, 0.8f, 0.6f, 0, -2, 0, 0, 1, 0.5f, 0, 0, 0, 1}
            .data());
    std::vector<RHVector3> vertices(gen->model.vertices.size()), normals;
    // The reference: triangles in rising order, where a later corner overwrites an earlier one at
    // the same vertex.
    for (std::size_t t = 0; t < gen->model.triangles.size(); ++t) {
        const TopoTriangle w =
            getTriWorByMesh(static_cast<int>(t), gen->model, gen->trans.m.data());
        normals.push_back(w.normal);
        for (std::size_t k = 0; k < 3; ++k) {
            const int vi = gen->model.triangles[t].corners[k].index;
            if (vi >= 0 && static_cast<std::size_t>(vi) < vertices.size())
                vertices[static_cast<std::size_t>(vi)] = w.corners[k].position;
        }
    }
    const int previous = omp_get_max_threads();
    for (const int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        // The second round runs on the same generator, so building again has to replace the
        // earlier arrays; appended entries would fail the size checks.
        gen->BuildWorldMesh();
        ASSERT_EQ(gen->worldVertices.size(), vertices.size());
        ASSERT_EQ(gen->worldNormals.size(), normals.size());
        for (std::size_t v = 0; v < vertices.size(); ++v)
            ASSERT_TRUE(ExactlyEqual(gen->worldVertices[v], vertices[v])) << v;
        for (std::size_t t = 0; t < normals.size(); ++t)
            ASSERT_TRUE(ExactlyEqual(gen->worldNormals[t], normals[t])) << t;
        const TriangleBlock world = gen->TakeWorldTriangles();
        ASSERT_EQ(world.size(), normals.size());
        EXPECT_TRUE(
            ExactlyEqual(world[77].corners[2].position,
                         getTriWorByMesh(77, gen->model, gen->trans.m.data()).corners[2].position));
    }
    omp_set_num_threads(previous);
}

// The first-step candidates under a sphere (their blocking casts made on
// the threads) on teams of 1 and 8: the same cubes, centres and angles in
// the same order.
TEST(GridRayCaster, FirstStepCandidatesAreTheSameOnEveryTeam) {
    jov::testing::Soup soup = jov::testing::SphereWithTriangles(12.0f, 20000);
    soup.Transform(0, 0, 0, 40.0f, 30.0f, 14.0f);
    const auto gen = GridOf(soup);
    SupportConstruction construction(*gen);
    const CubeMatrix& grid = gen->cubeSpaceforNewsup;
    const int previous = omp_get_max_threads();
    std::size_t found = 0;
    for (const RHVector3 start : {RHVector3(40, 30, 1.9), RHVector3(45.5, 27, 3.2),
                                  RHVector3(33, 36.5, 5.1), RHVector3(40.2, 31, 13.5)}) {
        // The cube holding the start: its offset from the grid's corner over the cube size, cut to
        // a whole number.
        const int x = static_cast<int>((start.x - grid.minPoint.x) / grid.cubeSize);
        const int y = static_cast<int>((start.y - grid.minPoint.y) / grid.cubeSize);
        const int z = static_cast<int>((start.z - grid.minPoint.z) / grid.cubeSize);
        std::vector<StepCandidate> lists[2];
        for (int team = 0; team < 2; ++team) {
            omp_set_num_threads(team == 0 ? 1 : 8);
            lists[team] = construction.findFirstStepCandidates(start, grid, x, y, z);
        }
        ASSERT_EQ(lists[0].size(), lists[1].size()) << start.ToString();
        // Compared place by place, as the order of the candidates counts as much as their values.
        for (std::size_t k = 0; k < lists[0].size(); ++k) {
            EXPECT_TRUE(ExactlyEqual(lists[0][k].centre, lists[1][k].centre));
            EXPECT_EQ(lists[0][k].angle, lists[1][k].angle);
            EXPECT_EQ(lists[0][k].x, lists[1][k].x);
            EXPECT_EQ(lists[0][k].y, lists[1][k].y);
            EXPECT_EQ(lists[0][k].z, lists[1][k].z);
        }
        found += lists[0].size();
    }
    omp_set_num_threads(previous);
    // Keeps the test from passing on lists that are empty for both teams.
    EXPECT_GT(found, 0u);
}

TEST(GridRayCaster, SlabTestPassesOnAFacePlaneWithAParallelRay) {
    const RHVector3 lo(0, 0, 0), hi(2, 2, 2);
    RHVector3 down(0, 0, -3);
    // The direction has no x part and the origin is on the plane x = 0, so the slab distance is 0
    // / 0. The call returns true although y = 10 is outside the box; moved to x = 1 the same ray
    // fails. A true result therefore does not prove that the ray meets the box.
    EXPECT_TRUE(rayHitsBox(lo, hi, RHVector3(0.0, 10.0, 10.0), down));  // NaN on x
    EXPECT_EQ(down, RHVector3(0, 0, -1));
    EXPECT_FALSE(rayHitsBox(lo, hi, RHVector3(1.0, 10.0, 10.0), down));
    EXPECT_TRUE(rayHitsBox(lo, hi, RHVector3(1.0, 1.0, 10.0), down));
    EXPECT_FALSE(rayHitsBox(lo, hi, RHVector3(1.0, 1.0, -1.0), down));  // box behind
}

TEST(GridRayCaster, HitsSortByDistanceThenNormal) {
    // Equal distances fall back to the normal, where -1 in x sorts before 0, so these hits get one
    // order however they were collected.
    std::vector<RayHit> hits = {{2.0, {0, 0, 1}}, {1.0, {0, 1, 0}}, {1.0, {-1, 0, 0}}};
    SortHits(hits);
    EXPECT_EQ(hits[0].normal, RHVector3(-1, 0, 0));
    EXPECT_EQ(hits[1].normal, RHVector3(0, 1, 0));
    EXPECT_EQ(hits[2].distance, 2.0);
}

}  // namespace
}  // namespace JovSupport
