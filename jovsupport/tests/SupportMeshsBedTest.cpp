/*
 * Checks how SupportMeshsBed turns the feet among its input records into a base of cells (type 15)
 * and cuboid links (type 16). Whole builds run through BuildBed, which uses up inputRecords and
 * leaves its results in _items2. The other tests call single steps and prepare by hand the state
 * these read: the model box, then the grid and its rows, then supPoints or links, and last the
 * cell selection. Columns are counted in half pitches, so even rows hold even columns and odd rows
 * hold odd ones.
 */
#include "base/SupportMeshsBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>

#include "SupportTestSupport.h"
#include "core/SupportMeshsCylinder.h"

namespace JovSupport {
namespace {

// Type 17 marks a record as a foot for BuildBed. The feet stand at z 0, so x and y alone decide
// clusters, links and cells.
SupportDataPtr Foot(float x, float y) {
    auto r = std::make_shared<SupportData>();
    r->type = 17;
    r->position = {x, y, 0};
    return r;
}

void SetBox(SupportMeshsBed& bed, double x0, double y0, double x1, double y1) {
    // The order is the three minima, then the three maxima. The height of 10 is the same for every
    // box, as the tests vary only the footprint.
    bed.modelBox = {x0, y0, 0.0, x1, y1, 10.0};
}

// Keeps the order of _items2, which lets the tests index the links of a cluster in chain order.
// The pointers are shared with the bed, not copies of the records.
std::vector<SupportDataPtr> OfKind(const SupportMeshsBed& bed, int kind) {
    std::vector<SupportDataPtr> out;
    for (const SupportDataPtr& r : bed._items2)
        if (r->type == kind) out.push_back(r);
    return out;
}

using RowColumn = std::pair<int, int>;
// Pairs are (row, column), the reverse of the Cell constructor, which takes the column first:
// Cell(p, 7, 3) comes out here as (3, 7).
std::vector<RowColumn> Positions(const std::vector<Cell>& cells) {
    std::vector<RowColumn> out;
    for (const Cell& c : cells) out.emplace_back(c.y, c.x);
    return out;
}

// A bed with its grid laid out over the box, before any cluster work.
std::unique_ptr<SupportMeshsBed> GridBed(double x1, double y1) {
    auto bed = std::make_unique<SupportMeshsBed>(100, 100, 1.0f, false);
    SetBox(*bed, 0, 0, x1, y1);
    // An EXPECT does not stop the function, so after a refused layout the rows are still built and
    // the failure is only reported.
    EXPECT_TRUE(bed->LayOutGrid());
    bed->BuildCellRows();
    return bed;
}

// A column number is not an index: row 1 holds columns 1, 3, 5, 7, so column 5 is entry 2. The
// position found in columns is therefore used to read centres. The returned reference points into
// bed.rows and lasts only until the rows are rebuilt. For a column the row does not hold, the
// search ends one past the last column.
const RHVector3& Centre(const SupportMeshsBed& bed, int row, int column) {
    const BedCellPtsInfo& r = bed.rows.at(static_cast<std::size_t>(row));
    const auto at = std::find(r.columns.begin(), r.columns.end(), column);
    return r.centres.at(static_cast<std::size_t>(at - r.columns.begin()));
}

TEST(SupportMeshsBed, ConstructionValues) {
    const SupportMeshsBed bed(120, 80, 1.5f, true);
    EXPECT_EQ(bed.editMode, 8);
    EXPECT_EQ(bed.cellType, 1);
    EXPECT_TRUE(bed.tabsEnabled);
    EXPECT_EQ(bed.vNumOfTabDesign, 1);
    EXPECT_EQ(bed.modelBox[0], -1.0);
    EXPECT_FLOAT_EQ(bed.newBaseZScale, 1.5f);
    // Up to key 6 the angle is 60 * key - 30, so 2.5 gives 120 and 6 gives 330. Key 6.5 would
    // reach 360 and gives 0, and 7 gives 0 as well, not 30.
    const std::pair<double, double> keys[] = {{1.0, 30},  {2.5, 120}, {3.5, 180},
                                              {6.0, 330}, {6.5, 0},   {7.0, 0}};
    for (const auto& k : keys) EXPECT_EQ(bed.AngleOfKey(k.first), k.second) << k.first;
}

TEST(SupportMeshsBed, GridOverTheModelBox) {
    SupportMeshsBed bed(100, 100, 1.0f, false);
    SetBox(bed, 3, 7, 13, 12);  // 10 wide, 5 deep
    ASSERT_TRUE(bed.LayOutGrid());
    bed.BuildCellRows();
    EXPECT_EQ(bed.columnCount, 5);
    EXPECT_EQ(bed.rowCount, 3);
    // The grid is centred over the box. Five columns at a pitch of 2.77 span 11.08, which is 1.08
    // more than the width of 10, so the origin lies 0.54 before x = 3. Three rows at a pitch of
    // 2.4 span 4.8, which is 0.2 less than the depth of 5, so it lies 0.1 beyond y = 7.
    EXPECT_NEAR(bed.originX, 3 - 0.54, 1e-5);
    EXPECT_NEAR(bed.originY, 7 + 0.1, 1e-5);
    ASSERT_EQ(bed.rows.size(), 3u);
    EXPECT_EQ(bed.rows[0].centres.size(), 5u);
    // Odd rows are shifted by half a pitch, 2.77 / 2 = 1.385, and fit one cell fewer between the
    // ends of the even rows.
    EXPECT_EQ(bed.rows[1].centres.size(), 4u);
    EXPECT_EQ(bed.rows[2].centres.size(), 5u);
    EXPECT_EQ(bed.rows[1].columns, (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(bed.rows[2].columns, (std::vector<int>{0, 2, 4, 6, 8}));
    EXPECT_NEAR(bed.rows[1].centres[0].x - bed.rows[0].centres[0].x, 1.385, 1e-5);
    EXPECT_NEAR(bed.rows[2].centres[4].x, bed.originX + 4 * 2.77, 1e-5);
    EXPECT_NEAR(bed.rows[2].centres[0].y, bed.originY + 4.8, 1e-5);

    SetBox(bed, 4, 6, 4, 6);  // a point: one row of one cell
    ASSERT_TRUE(bed.LayOutGrid());
    // Building again on the same bed replaces the three earlier rows instead of adding to them.
    bed.BuildCellRows();
    ASSERT_EQ(bed.rows.size(), 1u);
    ASSERT_EQ(bed.rows[0].centres.size(), 1u);
    EXPECT_EQ(bed.rows[0].centres[0].x, 4.0);
    EXPECT_EQ(bed.rows[0].centres[0].y, 6.0);

    SetBox(bed, 0, 0, 1e7, 1e7);  // far too large: refused
    EXPECT_FALSE(bed.LayOutGrid());
    // A NaN edge allows no cell count, since converting NaN to an integer is undefined, so the
    // layout has to be refused.
    SetBox(bed, 0, 0, std::nan(""), 5);
    EXPECT_FALSE(bed.LayOutGrid());
}

TEST(SupportMeshsBed, NoFeetNoRecords) {
    SupportMeshsBed bed(100, 100, 1.0f, false);
    SetBox(bed, 0, 0, 20, 20);
    auto other = std::make_shared<SupportData>();
    // A record of type 6 is no foot. The build then adds nothing to _items2, yet still ends with
    // status 2.
    other->type = 6;
    bed.inputRecords = {other};
    bed.BuildBed();
    EXPECT_TRUE(bed._items2.empty());
    EXPECT_EQ(bed.status, 2);
}

TEST(SupportMeshsBed, CuboidLinksBetweenFeet) {
    SupportMeshsBed bed(100, 100, 1.5f, false);
    SetBox(bed, -5, -5, 5, 15);
    // The feet are given in reverse order. They are sorted by x * 1000 + y, so (0, 0) becomes the
    // seed, and (0, 10) joins it because 10 is below the cluster radius.
    bed.inputRecords = {Foot(0, 10), Foot(0, 0)};
    bed.BuildBed();
    const auto cuboids = OfKind(bed, 16);
    ASSERT_EQ(cuboids.size(), 2u);
    // The cluster starts with its seed twice: a zero-length link at the seed.
    EXPECT_EQ(cuboids[0]->name, "[Cuboid Cell]");
    EXPECT_FLOAT_EQ(cuboids[0]->position.x, 0.0f);
    EXPECT_FLOAT_EQ(cuboids[0]->position.y, 0.0f);
    EXPECT_FLOAT_EQ(cuboids[0]->scale.x, 2.0f);
    EXPECT_FLOAT_EQ(cuboids[0]->rotation.z, 0.0f);
    // The link from (0, 0) to (0, 10) is centred at y = 5 and is 10 + 2 = 12 long. The extra 2 is
    // also why the zero-length link above has an x scale of 2. The z scale is the 1.5 given to the
    // constructor, and a link running towards +y is turned by -90 degrees.
    EXPECT_FLOAT_EQ(cuboids[1]->position.y, 5.0f);
    EXPECT_FLOAT_EQ(cuboids[1]->position.z, 0.0f);
    EXPECT_FLOAT_EQ(cuboids[1]->scale.x, 12.0f);
    EXPECT_FLOAT_EQ(cuboids[1]->scale.y, 1.8f);
    EXPECT_FLOAT_EQ(cuboids[1]->scale.z, 1.5f);
    EXPECT_FLOAT_EQ(cuboids[1]->rotation.z, -90.0f);
    // All cuboids come before the cells of their cluster.
    EXPECT_EQ(bed._items2[0]->type, 16);
    EXPECT_EQ(bed._items2[1]->type, 16);
    EXPECT_EQ(bed._items2[2]->type, 15);
    // The working lists are emptied at the end of a build, so a caller that still needs the feet
    // must copy inputRecords first.
    EXPECT_TRUE(bed.inputRecords.empty() && bed.cells.empty() && bed.links.empty());
}

TEST(SupportMeshsBed, LoneFootByPlateSize) {
    std::size_t cells[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const float plate = i == 0 ? 100.0f : 200.0f;
        SupportMeshsBed bed(plate, plate, 1.0f, false);
        SetBox(bed, 0, 0, 20, 20);
        bed.inputRecords = {Foot(10, 10)};
        bed.BuildBed();
        // Clustered: the foot twice, one zero-length link; one plate: no link.
        const auto cuboids = OfKind(bed, 16);
        // This must be an ASSERT: the block below reads cuboids[0], which exists only on the
        // clustered plate.
        ASSERT_EQ(cuboids.size(), i == 0 ? 1u : 0u) << plate;
        if (i == 0) {
            EXPECT_FLOAT_EQ(cuboids[0]->scale.x, 2.0f);
            EXPECT_FLOAT_EQ(cuboids[0]->position.x, 10.0f);
        }
        cells[i] = OfKind(bed, 15).size();
    }
    // Either way the cells are those of the box around the foot.
    EXPECT_GT(cells[0], 0u);
    EXPECT_EQ(cells[0], cells[1]);
}

TEST(SupportMeshsBed, FarFeetAttachToTheNearestLinkEnd) {
    // A(10,10) B(10,25) C(10,40) D(25,26): after A-B and B-C, D is 20.5 from C.
    struct Case {
        float plate;
        double box;
        Vector2 start;  // of the link that reaches D
    };
    const Case cases[] = {
        {150, 50, {10, 25}},   // one base, radius 0: attached to B, the nearest end
        {140, 200, {10, 40}},  // clustered with radius 23: the chain goes on from C
    };
    for (const Case& c : cases) {
        SupportMeshsBed bed(c.plate, c.plate, 1.0f, false);
        SetBox(bed, 0, 0, c.box, c.box);
        bed.supPoints = {{10, 10}, {10, 25}, {10, 40}, {25, 26}};
        // Set by hand, because BuildLinks is called without setSupIntoClusters. D is 20.5 from C:
        // within 23, so the chain continues from C, but beyond 0, so the nearest link end is
        // searched, and B is only about 15 away.
        bed.clusterRadius = c.plate > 149 ? 0 : 23;
        bed.BuildLinks();
        ASSERT_EQ(bed.links.size(), 3u);
        EXPECT_EQ(bed.links[2].end.x, 25.0);
        EXPECT_EQ(bed.links[2].start.x, c.start.x) << c.plate;
        // This is the check that tells the two cases apart: both starts have x = 10, and so both
        // midpoints have x = 17.5.
        EXPECT_EQ(bed.links[2].start.y, c.start.y) << c.plate;
        EXPECT_DOUBLE_EQ(bed.links[2].midX, (c.start.x + 25.0) / 2);
    }
}

TEST(SupportMeshsBed, CellRecordsAndMeshes) {
    EXPECT_EQ(SupportMeshsBed::CellRecordName(Cell(RHVector3(), 7, 3)), "xCell [7] [3]");
    struct Case {
        int cellType, kind;
        std::size_t triangles;
    };
    // For type 15 the mesh depends on cellType: 48 triangles for 1 and 2, 134 for 3 and none for 4
    // and 5. Types 17 and 19 get no mesh here.
    const Case cases[] = {{1, 15, 48}, {2, 15, 48}, {3, 15, 134}, {4, 15, 0}, {5, 15, 0},
                          {1, 16, 24}, {1, 18, 59}, {1, 17, 0},   {1, 19, 0}};
    SupportMeshsBed bed(100, 100, 1.0f, false);
    for (const Case& c : cases) {
        bed.cellType = c.cellType;
        auto r = std::make_shared<SupportData>();
        r->type = c.kind;
        bed.GenMesh(r);
        EXPECT_EQ(r->mesh.triangles.size(), c.triangles) << c.cellType << " " << c.kind;
    }
    bed.cellType = 1;
    SetBox(bed, 0, 0, 20, 20);
    bed.inputRecords = {Foot(10, 10)};
    bed.BuildBed();
    for (const SupportDataPtr& r : OfKind(bed, 15)) {
        EXPECT_EQ(r->name.rfind("xCell [", 0), 0u);
        // Element 10 is the z entry of the diagonal, so the cells keep their height with a base
        // scale of 1.
        EXPECT_FLOAT_EQ(r->transMatrix.m[10], 1.0f);
    }
}

// Random feet, clustered and on one base: every foot stands on a base cell,
// cells are unique, and no cluster gets more than four tabs.
TEST(SupportMeshsBed, EveryFootStandsOnTheBase) {
    // The seeds make runs repeatable with one standard library, but uniform_real_distribution may
    // give other values with another. The checks below therefore must not rely on particular
    // places.
    for (unsigned seed : {1u, 2u, 3u}) {
        for (float plate : {120.0f, 160.0f}) {
            std::mt19937 random(seed);
            std::uniform_real_distribution<float> place(20.0f, 80.0f);
            SupportMeshsBed bed(plate, plate, 1.0f, false);
            SetBox(bed, 20, 20, 80, 80);
            for (int i = 0; i < 150; ++i)
                bed.inputRecords.push_back(Foot(place(random), place(random)));
            // BuildBed empties inputRecords, so the pointers are copied beforehand to find the
            // feet again.
            const std::vector<SupportDataPtr> feet = bed.inputRecords;
            bed.BuildBed();
            const auto cells = OfKind(bed, 15);
            std::set<std::string> names;
            for (const SupportDataPtr& c : cells) names.insert(c->name);
            // A cell's name holds its column and row, so equal counts mean that no place was used
            // twice. This is asserted only when there is a single cluster.
            if (bed.clusters.size() == 1) {
                EXPECT_EQ(names.size(), cells.size());  // one cell per place
            }
            for (const SupportDataPtr& f : feet) {
                const bool under =
                    std::any_of(cells.begin(), cells.end(), [&](const SupportDataPtr& c) {
                        return PointInPolygon(
                                   {f->position.x, f->position.y},
                                   CellOutline(c->position.x, c->position.y, 3.47f, 4.0f)) != 0;
                    });
                EXPECT_TRUE(under)
                    << seed << " " << plate << ": " << f->position.x << "," << f->position.y;
            }
            EXPECT_LE(OfKind(bed, 18).size(), 4 * bed.clusters.size());
            // A chain of k links per cluster of k feet (its seed twice); one base: 149.
            EXPECT_EQ(OfKind(bed, 16).size(), plate > 149 ? 149u : 150u) << seed << " " << plate;
        }
    }
}

// ---- Clustering of the feet.

TEST(SupportMeshsBed, ClusterRadiusFromTheModelBox) {
    // Each entry is width, depth and expected radius. The longer side counts: 150 x 60 gives 18
    // just like 150 x 150. Boxes of 100 or less, even an empty one, give 13.
    const double boxes[][3] = {{98, 10, 13},   {100, 100, 13}, {130.5, 20, 17},
                               {150, 150, 18}, {150, 60, 18},  {0, 0, 13}};
    for (const auto& b : boxes) {
        SupportMeshsBed bed(100, 100, 1.0f, false);
        SetBox(bed, 0, 0, b[0], b[1]);
        bed.supPoints = {{1, 1}};
        bed.setSupIntoClusters();
        EXPECT_EQ(bed.clusterRadius, static_cast<int>(b[2])) << b[0] << " x " << b[1];
    }
}

TEST(SupportMeshsBed, SingleLinkageClusters) {
    using Points = std::vector<Vector2>;
    struct Case {
        const char* what;
        Points feet;  // sorted by x * 1000 + y
        std::vector<Points> clusters;
    };
    // The box of 100 gives a radius of 13, and a foot joins if it is nearer than that to any
    // member: the line is 36 long but holds together in steps of 12, while two feet exactly 13
    // apart stay separate. Each cluster begins with its seed twice. In the depth-first case (0,
    // 10) leads on to (0, 20) before the search returns to the seed and takes (10, 0). Clusters
    // follow the order of their seeds.
    const Case cases[] = {
        {"one foot", {{5, 5}}, {{{5, 5}, {5, 5}}}},
        {"a line 12 apart",
         {{0, 0}, {12, 0}, {24, 0}, {36, 0}},
         {{{0, 0}, {0, 0}, {12, 0}, {24, 0}, {36, 0}}}},
        {"exactly the radius apart", {{0, 0}, {13, 0}}, {{{0, 0}, {0, 0}}, {{13, 0}, {13, 0}}}},
        {"equal feet", {{3, 3}, {3, 3}}, {{{3, 3}, {3, 3}, {3, 3}}}},
        {"depth first from the newest foot",
         {{0, 0}, {0, 10}, {0, 20}, {10, 0}},
         {{{0, 0}, {0, 0}, {0, 10}, {0, 20}, {10, 0}}}},
        {"three groups",
         {{0, 50}, {1, 50}, {40, 0}, {70, 70}, {71, 70}},
         {{{0, 50}, {0, 50}, {1, 50}}, {{40, 0}, {40, 0}}, {{70, 70}, {70, 70}, {71, 70}}}},
    };
    for (const Case& c : cases) {
        SupportMeshsBed bed(100, 100, 1.0f, false);
        SetBox(bed, 0, 0, 100, 100);
        bed.supPoints = c.feet;
        // The capture has to exist before the call, or the logged cluster count would be missed.
        test::LogCapture log;
        bed.setSupIntoClusters();
        EXPECT_EQ(bed.clusters, c.clusters) << c.what;
        EXPECT_EQ(bed.supPoints, c.feet) << c.what;
        EXPECT_TRUE(log.Contains("setSupIntoClusters===> xClusteringOfSupPointsSize: " +
                                 std::to_string(c.clusters.size())))
            << c.what;
    }
}

TEST(SupportMeshsBed, PlatesOf149OrLessAreClustered) {
    // One side of 149 is enough for clustering; both must exceed it for a single base. The feet
    // are about 113 apart, far beyond the radius, so clustering must give two clusters.
    const float plates[][2] = {{149, 300}, {300, 149}, {150, 150}};
    for (const auto& p : plates) {
        SupportMeshsBed bed(p[0], p[1], 1.0f, false);
        SetBox(bed, 0, 0, 100, 100);
        bed.inputRecords = {Foot(10, 10), Foot(90, 90)};
        bed.BuildBed();
        EXPECT_EQ(bed.clusters.size(), (p[0] > 149 && p[1] > 149) ? 1u : 2u) << p[0] << " " << p[1];
    }
}

// ---- Base cells.

TEST(SupportMeshsBed, LoneFootOnACellCentre) {
    const auto owner = GridBed(20, 20);
    SupportMeshsBed& bed = *owner;
    const RHVector3& c = Centre(bed, 2, 4);
    bed.supPoints = {{static_cast<float>(c.x), static_cast<float>(c.y)}};
    bed.SelectBaseCells();
    // The box lies inside the centre cell: its six neighbours are touched and
    // the centre joins as a gap cell.
    const std::vector<RowColumn> expected = {{2, 2}, {1, 3}, {3, 3}, {2, 4},
                                             {1, 5}, {3, 5}, {2, 6}};
    // Cells are ordered by column, then by row, which puts the centre cell (2, 4) at index 3.
    EXPECT_EQ(Positions(bed.cells), expected);
    for (const Cell& cell : bed.cells) EXPECT_EQ(cell.mark, 1);
    EXPECT_TRUE(bed.cells[3].position == c);

    // The same foot as a cluster of one (seed twice, one zero-length link).
    bed.cells.clear();
    // A foot that forms its own cluster goes through a link, a bare foot does not; both ways must
    // choose the same cells.
    bed.supPoints = {bed.supPoints[0], bed.supPoints[0]};
    bed.BuildLinks();
    ASSERT_EQ(bed.links.size(), 1u);
    bed.SelectBaseCells();
    EXPECT_EQ(Positions(bed.cells), expected);

    // A link marked to be skipped touches nothing.
    bed.cells.clear();
    // The two feet are still in supPoints, so the empty result shows that they select no cells by
    // themselves once links exist.
    bed.links[0].skip = true;
    bed.SelectBaseCells();
    EXPECT_TRUE(bed.cells.empty());

    // The foot's box lies inside the only cell. There is no neighbour to touch and hence no gap to
    // fill, so nothing is chosen.
    const auto singleOwner = GridBed(0, 0);
    SupportMeshsBed& single = *singleOwner;
    single.supPoints = {{0, 0}};
    single.SelectBaseCells();
    EXPECT_TRUE(single.cells.empty());
}

TEST(SupportMeshsBed, OneColumnGridAndFarFeet) {
    // A box of no width: one column, and odd rows without cells.
    const auto owner = GridBed(0, 10);
    SupportMeshsBed& bed = *owner;
    ASSERT_EQ(bed.rows[1].centres.size(), 0u);
    // The foot stands near row 1, which has no cells, so the selection must cope with an empty row
    // and take cells from column 0 of the even rows.
    bed.supPoints = {{0.0f, 2.4f}};
    bed.SelectBaseCells();
    EXPECT_FALSE(bed.cells.empty());
    for (const Cell& c : bed.cells) EXPECT_EQ(c.x, 0);
    bed.cells.clear();
    // 1e30 is far outside the range of int, so no row or column number can be taken from it by a
    // plain conversion.
    bed.supPoints = {{1e30f, -1e30f}};
    bed.SelectBaseCells();
    EXPECT_TRUE(bed.cells.empty());
}

TEST(SupportMeshsBed, LinkAlongYWithItsNotches) {
    const auto owner = GridBed(20, 20);
    SupportMeshsBed& bed = *owner;
    const RHVector3& from = Centre(bed, 0, 6);
    // Column 7 serves only to get the y of row 5, since odd rows have no column 6. The link itself
    // keeps the x of column 6 and runs straight along y.
    const RHVector3& to = Centre(bed, 5, 7);
    BedLink link;
    link.start = RHVector3(from.x, from.y, 0);
    link.end = RHVector3(from.x, to.y, 0);
    bed.links = {link};
    bed.supPoints = {{static_cast<float>(from.x), static_cast<float>(from.y)},
                     {static_cast<float>(from.x), static_cast<float>(to.y)}};
    bed.SelectBaseCells();
    const std::vector<RowColumn> expected = {{2, 4}, {4, 4}, {1, 5}, {3, 5}, {5, 5}, {0, 6},
                                             {2, 6}, {4, 6}, {1, 7}, {3, 7}, {5, 7}};
    EXPECT_EQ(Positions(bed.cells), expected);
    // The cells in column 4 fill the notches between (1, 5), (3, 5) and (5, 5) and keep mark 0.
    // The matching notches on the other side, in column 8, stay open.
    for (const Cell& cell : bed.cells)
        EXPECT_EQ(cell.mark, (cell.x == 4) ? 0 : 1) << cell.y << "," << cell.x;
}

TEST(SupportMeshsBed, GapAndNotchCells) {
    const auto owner = GridBed(20, 20);
    SupportMeshsBed& bed = *owner;
    const std::vector<Cell> touched = {Cell(RHVector3(), 2, 2), Cell(RHVector3(), 8, 2)};
    struct Case {
        int column;
        bool kept;
    };
    // Row 2 spans the touched columns 2 and 8: 4 and 6 are kept only beside a touched cell.
    for (const Case& c : {Case{4, true}, Case{6, true}}) {
        bed.cells.clear();
        bed.AddGapCell(Cell(RHVector3(), c.column, 2), touched);
        EXPECT_EQ(bed.cells.size(), c.kept ? 1u : 0u) << c.column;
    }
    bed.cells.clear();
    // Column 6 is two cells away from column 2 and is dropped. Beside column 7 of row 3 it is
    // kept, as a touched cell in the next row, one column over, also counts as a neighbour.
    bed.AddGapCell(Cell(RHVector3(), 6, 2), {Cell(RHVector3(), 2, 2)});
    EXPECT_TRUE(bed.cells.empty());
    bed.AddGapCell(Cell(RHVector3(), 6, 2), {Cell(RHVector3(), 7, 3)});
    EXPECT_EQ(bed.cells.size(), 1u);

    // (1, 5) and (3, 5) without (2, 4): (2, 4) is added unmarked; (2, 6) never.
    bed.cells = {Cell(Centre(bed, 3, 5), 5, 3), Cell(Centre(bed, 1, 5), 5, 1)};
    bed.FillNotchCells();
    // The two cells were given with row 3 first, so this order also shows that the list is sorted
    // again after filling.
    EXPECT_EQ(Positions(bed.cells), (std::vector<RowColumn>{{2, 4}, {1, 5}, {3, 5}}));
    EXPECT_EQ(bed.cells[0].mark, 0);
    EXPECT_TRUE(bed.cells[0].position == Centre(bed, 2, 4));
}

}  // namespace
}  // namespace JovSupport
