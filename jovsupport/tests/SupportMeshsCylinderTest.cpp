/*
 * Exercises SupportMeshsCylinder at three levels: meshing single records with GenMesh, building
 * batches of mesh images with MakeMeshImages, and whole Generate2 runs on a model. Helpers create
 * a generator, fill a record's numbered values and load a fixture through the STL reader. The
 * image tests use a generator that works one index at a time as the reference for those that work
 * on a team. The grid tests rely on cubes 2 mm wide, so the expected indices follow from the
 * coordinates of the model box.
 */
#include "core/SupportMeshsCylinder.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "SupportTestSupport.h"

namespace JovSupport {
namespace {

// The last two arguments are the plate's 200 by 120, which the brim test finds again in the log.
// With the default baseScale of 0, Generate2 logs nothing about a bed.
std::unique_ptr<SupportMeshsCylinder> Generator(float baseScale = 0.0f) {
    return std::make_unique<SupportMeshsCylinder>(1, 0, baseScale, 0, 0, 0, 200.0f, 120.0f);
}

// The dimensions go to values[1] to values[3]; values[0] keeps its default. Position and direction
// are also left for the caller to set.
SupportDataPtr Record(int type, double length, double top, double bottom) {
    auto r = std::make_shared<SupportData>();
    r->type = type;
    r->values[1] = length;
    r->values[2] = top;
    r->values[3] = bottom;
    return r;
}

// Takes the same path as a real STL image, so the topology in g.model comes from the parser. Call
// it before Generate2, which measures the model's box.
void SetModel(SupportMeshsCylinder& g, const jov::testing::Soup& soup) {
    const auto image = test::ImageOf(soup);
    StlImageToTopoModel(image.data(), image.size(), g.model);
}

struct MeshCase {
    int type;
    double length, top, bottom;
    std::size_t vertices, triangles;
};

// Kind 5: dome (73 vertices), the side's bottom ring (12) and the lower
// half-sphere (60 and its pole).
TEST(SupportMeshsCylinder, MeshesByKind) {
    // For kinds 2 to 6 and 19 the counts fit a closed surface without a hole, 2V - 4 triangles: 2
    // * 86 - 4 = 168. Kinds 15 and 16 have 2V, as a closed ring does: 2 * 24 = 48. The last four
    // kinds must give no mesh even though their dimensions are not zero.
    const MeshCase cases[] = {
        {4, 5, 0.3, 0.35, 86, 168}, {5, 5, 0.3, 0.35, 146, 288}, {6, 3, 0.5, 0, 26, 48},
        {2, 0, 0.6, 0, 134, 264},   {3, 0, 0.6, 0, 134, 264},    {15, 0, 0, 0, 24, 48},
        {16, 0, 0, 0, 12, 24},      {18, 0, 0, 0, 32, 59},       {19, 0, 10, 20, 8, 12},
        {1, 5, 1, 1, 0, 0},         {7, 5, 1, 1, 0, 0},          {8, 5, 1, 1, 0, 0},
        {17, 5, 1, 1, 0, 0},
    };
    auto g = Generator();
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.type);
        const SupportDataPtr r = Record(c.type, c.length, c.top, c.bottom);
        g->GenMesh(r);
        EXPECT_EQ(r->mesh.vertices.size(), c.vertices);
        EXPECT_EQ(r->mesh.triangles.size(), c.triangles);
        g->GenMesh(r);  // a second request changes nothing
        EXPECT_EQ(r->mesh.vertices.size(), c.vertices);
        EXPECT_EQ(r->mesh.triangles.size(), c.triangles);
    }
}

TEST(SupportMeshsCylinder, OnlySpheresOfKindTwoUpdateTheirTransform) {
    auto g = Generator();
    const SupportDataPtr two = Record(2, 0, 0.5, 0);
    two->position = {1, 2, 3};
    g->GenMesh(two);
    // Element 3 holds the x translation, here position.x = 1.
    EXPECT_EQ(two->transMatrix.m[3], 1.0f);
    EXPECT_TRUE(two->boundingBox.IsSet());
    // The top of the sphere: centre z 3 plus radius 0.5.
    EXPECT_NEAR(two->boundingBox.maxPoint.z, 3.5, 1e-6);
    const SupportDataPtr three = Record(3, 0, 0.5, 0);
    three->position = {1, 2, 3};
    g->GenMesh(three);
    EXPECT_EQ(three->transMatrix, Matrix4());
    EXPECT_FALSE(three->boundingBox.IsSet());
}

// Records of every kind with their values varied, a sphere that its mesh
// turns, and one record listed three times (meshed again at each index).
std::vector<SupportDataPtr> ManyRecords() {
    std::vector<SupportDataPtr> records;
    const int kinds[] = {2, 3, 4, 5, 6, 15, 16, 17, 18, 19};
    for (int i = 0; i < 120; ++i) {
        // The kinds repeat every ten records, so record 3 is of kind 5, while 40 and 77 were of
        // kinds 2 and 16 before they are replaced below.
        const int kind = kinds[i % 10];
        SupportDataPtr r = Record(kind, 1.0 + 0.37 * i, 0.2 + 0.01 * (i % 7), 0.3 + 0.02 * (i % 5));
        r->position = Vector3f(float(i), 2.0f, 3.5f);
        r->direction = RHVector3(0.1 * (i % 3), 0.2, -1.0);
        records.push_back(r);
    }
    // These copy the pointer, not the record, so work on indices 3, 40 and 77 changes one shared
    // object.
    records[40] = records[3];
    records[77] = records[3];
    return records;
}

// Made together on any team, the images are those made one after another,
// and so are the records they change; an image whose record was replaced is
// made again and the old one retired.
TEST(SupportMeshsCylinder, ImagesMadeTogetherAreThoseMadeOneAfterAnother) {
    auto one = Generator();
    one->_items2 = ManyRecords();
    std::vector<std::vector<std::uint8_t>> expected;
    for (std::size_t i = 0; i < one->_items2.size(); ++i) expected.push_back(one->MeshImage(i));
    const int previous = omp_get_max_threads();
    const int dynamic = omp_get_dynamic();
    // Keeps the runtime from choosing a smaller team than the one asked for.
    omp_set_dynamic(0);
    for (const int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        auto g = Generator();
        g->_items2 = ManyRecords();
        g->MakeMeshImages(0, 50);
        // Indices 30 to 49 are asked for a second time, and 500 lies beyond the 120 records; there
        // must still be exactly one image per record.
        g->MakeMeshImages(30, 500);
        ASSERT_EQ(g->meshImages.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(g->meshImages[i], expected[i]) << i;
            const SupportData& a = *g->_items2[i];
            const SupportData& b = *one->_items2[i];
            // Compares bits, so even 0 and -0 would count as different.
            EXPECT_EQ(std::memcmp(&a.transMatrix, &b.transMatrix, sizeof a.transMatrix), 0) << i;
            EXPECT_EQ(a.boundingBox.minPoint, b.boundingBox.minPoint) << i;
            EXPECT_EQ(a.boundingBox.maxPoint, b.boundingBox.maxPoint) << i;
        }
        // Made images are kept: asking again hands out the same bytes.
        const std::uint8_t* kept = g->meshImages[7].data();
        g->MakeMeshImages(0, 120);
        // The address is compared, not the content: an image rebuilt with equal bytes in a new
        // buffer would fail.
        EXPECT_EQ(g->MeshImage(7).data(), kept);
        g->_items2[7] = Record(6, 9, 0.5, 0);
        g->MakeMeshImages(7, 8);
        ASSERT_EQ(g->retiredImages.size(), 1u);
        EXPECT_EQ(g->retiredImages[0], expected[7]);
        // The replacement is meshed alone at index 0, so the image made at index 7 may not depend
        // on the index or on what was there before.
        auto fresh = Generator();
        fresh->_items2 = {Record(6, 9, 0.5, 0)};
        EXPECT_EQ(g->MeshImage(7), fresh->MeshImage(0));
    }
    omp_set_num_threads(previous);
    omp_set_dynamic(dynamic);
}

TEST(SupportMeshsCylinder, BrimSpansThePlateWhenTheFootprintDoesNotFit) {
    auto g = Generator();
    test::LogCapture log;
    const SupportDataPtr brim = Record(19, 0, 190, 50);
    g->GenMesh(brim);
    EXPECT_DOUBLE_EQ(brim->mesh.boundingBox.minPoint.x, 0.0);
    EXPECT_DOUBLE_EQ(brim->mesh.boundingBox.maxPoint.x, 200.0);
    EXPECT_DOUBLE_EQ(brim->mesh.boundingBox.minPoint.y, -8.0);
    EXPECT_TRUE(
        log.Contains("[QMT]JovSupport::SupportMeshsCylinder::GenMesh===> AddBrim: 200.000000"));
    EXPECT_TRUE(
        log.Contains("[QMT]JovSupport::SupportMeshsCylinder::GenMesh===> AddBrim: 120.000000"));
}

TEST(SupportMeshsCylinder, GridMarksModelAndPlateReachableCubes) {
    auto g = Generator();
    SetModel(*g, jov::testing::Box(4, 4, 6, 10, 10, 8));  // a floating slab
    g->Generate2();
    // The model box is measured under the transform and widened in x and y.
    EXPECT_TRUE(ExactlyEqual(g->model.boundingBox.minPoint, RHVector3(4, 4, 6)));
    EXPECT_TRUE(ExactlyEqual(g->modelBox.minPoint, RHVector3(2, 2, 6)));
    EXPECT_TRUE(ExactlyEqual(g->modelBox.maxPoint, RHVector3(12, 12, 8)));
    const CubeMatrix& grid = g->cubeSpaceforNewsup;
    // The box widened by 2 spans 2 to 12 in x: 10 / 2 = 5 cubes, plus one. In z the grid starts at
    // the plate, so 8 / 2 + 1 = 5.
    EXPECT_EQ(grid.nx, 6);
    EXPECT_EQ(grid.nz, 5);
    EXPECT_TRUE(ExactlyEqual(grid.At(0, 0, 0).centre, RHVector3(3, 3, 1)));
    // Cubes under the slab are free and reach the plate; the slab's are not.
    EXPECT_FALSE(grid.At(2, 2, 3).isFree);
    EXPECT_TRUE(grid.At(2, 2, 2).isFree);
    EXPECT_TRUE(grid.At(2, 2, 2).plateReachable);
    EXPECT_FALSE(grid.At(2, 2, 4).plateReachable);  // above the model
    EXPECT_FALSE(grid.At(0, 2, 0).plateReachable);  // the border ring never is
    EXPECT_TRUE(grid.At(0, 2, 0).footBlocked);
    EXPECT_FALSE(grid.At(2, 2, 1).footBlocked);
}

TEST(SupportMeshsCylinder, RunLogsWithoutABaseWhenNoneIsWanted) {
    auto g = Generator(0.0f);
    SetModel(*g, jov::testing::Box(4, 4, 6, 10, 10, 8));
    // Row by row, with the translation in the fourth column: x moves by 1. The box's x range 4 to
    // 10 becomes 5 to 11, and the grid starts at 5 - 2 = 3.
    const float shift[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g->trans = Matrix4::FromArray(shift);
    // Capturing starts after the model is loaded, so the first and last lines must be those of
    // Generate2 itself.
    test::LogCapture log;
    g->Generate2();
    EXPECT_EQ(log.lines.front(), "[QMT]JovSupport::SupportMeshsCylinder::Generate2[IN]\n");
    EXPECT_TRUE(log.Contains("Generate2===> Symbols.size: 0 (Manual touch points)"));
    EXPECT_TRUE(log.Contains("Generate2===> symbols.size: 0 (Cone number)"));
    EXPECT_TRUE(log.Contains(
        "Generate2===> Cubedata2.Model.boundingBox: minPoint: (5.000000 4.000000 6.000000) "
        "maxPoint: (11.000000 10.000000 8.000000)"));
    EXPECT_TRUE(log.Contains(
        "Generate2===> CubeMatrix cubeSpaceforNewsup: MinPoint: (3.000000 2.000000 0.000000)"));
    EXPECT_TRUE(log.Contains("Generate2===> Generate2() time: "));
    EXPECT_EQ(log.lines.back(), "[QMT]JovSupport::SupportMeshsCylinder::Generate2[OUT]\n");
    EXPECT_FALSE(log.Contains("GenerateBed"));
    // The model keeps its own vertices; only its box is the transformed one.
    EXPECT_EQ(g->model.vertices[0].position.x, 4.0);
}

TEST(SupportMeshsCylinder, ConeSymbolsReserveRings) {
    struct Case {
        double radius;
        int rings;
    };
    // The symbol is at the centre of its 2 mm cube, so ring d ends 1 + 2d mm away: radius 3
    // reaches the end of ring 1, radius 5 that of ring 2.
    const Case cases[] = {{1.0, 0}, {3.0, 1}, {5.0, 2}};
    for (const Case& c : cases) {
        auto g = Generator();
        g->modelBox.SetCorners({0, 0, 0}, {20, 20, 10});
        g->symbols.push_back(std::make_shared<SupportSymbolCone>(0, false, RHVector3(11, 11, 5),
                                                                 RHVector3(), 0, c.radius));
        g->BuildCubeSpace();
        // With every cube freed after the build, a cube that is not free later can only have been
        // reserved by ReserveConeSymbols.
        for (Cube& cube : g->cubeSpaceforNewsup.cubes) cube.isFree = true;
        g->ReserveConeSymbols();
        // The symbol sits in cube (6, 6, 2) of the grid from (-2, -2, 0).
        for (int d = 0; d <= 3; ++d) {
            const bool reserved = d <= c.rings;
            // Looks along a row at the plate, then along a diagonal at the symbol's own height:
            // the rings are square and reach down to the plate.
            EXPECT_EQ(!g->cubeSpaceforNewsup.At(6 + d, 6, 0).isFree, reserved)
                << c.radius << " ring " << d;
            EXPECT_EQ(!g->cubeSpaceforNewsup.At(6 - d, 6 - d, 2).isFree, reserved)
                << c.radius << " ring " << d;
        }
        EXPECT_TRUE(g->cubeSpaceforNewsup.At(6, 6, 3).isFree);  // above the symbol
    }
}

TEST(SupportMeshsCylinder, ModelTooLargeForAGridBuildsNothingAndKeepsRunning) {
    auto g = Generator();
    // At 2 mm a cube this would take about 10,000 cubes along each axis, some 10^12 in all. The
    // touch point gives the steps after the grid something to work on while the grid is empty.
    SetModel(*g, jov::testing::Box(0, 0, 10, 20000, 20000, 20000));
    g->Symbols.push_back(
        std::make_shared<SupportPoint>(RHVector3(5, 5, 10), RHVector3(0, 0, -1), 0.4));
    g->Generate2();
    EXPECT_TRUE(g->cubeSpaceforNewsup.cubes.empty());
}

TEST(SupportMeshsCylinder, EmptyModelGivesTheSmallestGrid) {
    auto g = Generator();
    g->Generate2();
    EXPECT_FALSE(g->model.boundingBox.IsSet());
    EXPECT_EQ(g->cubeSpaceforNewsup.nx * g->cubeSpaceforNewsup.ny * g->cubeSpaceforNewsup.nz, 9);
    // The corner is at -1 in z and two lower in x and y, which matches the widening by 2 seen with
    // a real model.
    EXPECT_TRUE(ExactlyEqual(g->modelBox.minPoint, RHVector3(-3, -3, -1)));
}

}  // namespace
}  // namespace JovSupport
