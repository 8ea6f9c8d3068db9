// The texts and conversions the project file keeps its data in, and the
// vertex merging of the 3MF writer.
#include "JovFile/ThreemfMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

#include "JovFile/VertexDeduplication.h"
#include "testing/MeshFixtures.h"

// Pins down the strings that matrices and support records are stored as, the conversions between
// Qt's matrix and the 3MF transform, and the merging of loose triangle corners into indexed
// vertices. Values are compared with literal strings and then read back, so writer and reader
// cannot drift apart together. The merging cases go from a cube to cell borders and far
// coordinates, and end with runs on several threads held against a run on one.
TEST(ThreemfMatrix, MatrixTextIsColumnAfterColumnTrimmed) {
    QMatrix4x4 rotation;
    EXPECT_EQ(MatrixToText(rotation), QStringLiteral("1 0 0 0 1 0 0 0 1 0 0 0"));
    // The constructor takes the values row by row, the text gives them column by column without
    // the last row, so 0.5 1.25 0 is the first column. -0.0 must be written as 0, and -3.0000004
    // shrinks to -3 at the text's precision.
    QMatrix4x4 m(0.5f, -0.0f, 2, 5, 1.25f, 1, 0, 6, 0, 0, -3.0000004f, 7, 0, 0, 0, 1);
    EXPECT_EQ(MatrixToText(m), QStringLiteral("0.5 1.25 0 0 1 0 2 0 -3 5 6 7"));
    // The value lost to rounding is replaced before the round trip, because the comparison is
    // exact. The -0.0 can stay, as it equals the 0 read back.
    m(2, 2) = -3;
    EXPECT_EQ(MatrixFromText(MatrixToText(m)), m);
    const QMatrix4x4 moved = MatrixFromText(QStringLiteral("1 0 0 0 1 0 0 0 1 5 6 7"));
    EXPECT_EQ(moved.column(3), QVector4D(5, 6, 7, 1));
    // Eleven numbers give the whole identity, not a matrix filled as far as the text goes.
    EXPECT_EQ(MatrixFromText(QStringLiteral("1 0 0 0 1 0 0 0 1 5 6")), QMatrix4x4());
    // Two spaces give an empty part, read as 0; a word reads as 0 too.
    EXPECT_EQ(MatrixFromText(QStringLiteral("1 0 0 0 1 0 0 0 1  6 x")).column(3),
              QVector4D(0, 6, 0, 1));
}

// A piece between two # signs counts only with a single colon and a value behind it; the key may
// be empty. So ":v#k:#novalue#a:b:c#x:y#" keeps its first and last pieces.
TEST(ThreemfMatrix, PartNumberEntriesSplitLikeDelimitedReads) {
    const struct {
        const char* text;
        PartNumberEntries entries;
    } cases[] = {
        {"", {}},
        {"k:v#", {{"k", "v"}}},
        {"k:v", {{"k", "v"}}},
        {":v#k:#novalue#a:b:c#x:y#", {{"", "v"}, {"x", "y"}}},
        {"#a:1##b:2#", {{"a", "1"}, {"b", "2"}}},
        // A piece with two colons is dropped: the later entries move up.
        {"Length:1:2#SupType:3#", {{"SupType", "3"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitPartNumberText(QString::fromLatin1(c.text)), c.entries);
    }
    const PartNumberEntries entries = {{"a", "1"}, {"b", "2"}};
    EXPECT_EQ(MakePartNumberText(entries), QStringLiteral("a:1#b:2#"));
    EXPECT_EQ(SplitPartNumberText(MakePartNumberText(entries)), entries);
}

// Reading goes by position alone, so the order of the six entries is the format: swapped entries
// would still read, but into the wrong fields.
TEST(ThreemfMatrix, SupportEntriesByPositionWhateverTheirKeys) {
    ProjectSupportRecord record;
    record.length = 2.5;
    record.supType = 1;
    record.moduleId = 0;
    record.topRadius = 0.3;
    record.depthAdjust = 0.2;
    record.bottomRadius = 0.8;
    EXPECT_EQ(MakePartNumberText(MakeSupportEntries(record)),
              QStringLiteral("Length:2.5#SupType:1#ModuleID:0#TopRadius:0.3#DepthAdjust:0.2#"
                             "BottomRadius:0.8#"));
    record.length = 12.345678;
    record.topRadius = 0.00001;
    EXPECT_EQ(MakeSupportEntries(record)[0].second, QStringLiteral("12.3457"));
    EXPECT_EQ(MakeSupportEntries(record)[3].second, QStringLiteral("1e-05"));

    ProjectSupportRecord read;
    const PartNumberEntries renamed = {{"a", "2"},   {"b", "1"},   {"c", "3"},
                                       {"d", "0.4"}, {"e", "0.1"}, {"f", "0.6"}};
    ASSERT_TRUE(SupportRecordFromEntries(renamed, read));
    EXPECT_EQ(read.length, 2);
    EXPECT_EQ(read.supType, 1);
    EXPECT_EQ(read.moduleId, 3);
    EXPECT_EQ(read.topRadius, 0.4);
    EXPECT_EQ(read.depthAdjust, 0.1);
    EXPECT_EQ(read.bottomRadius, 0.6);
    EXPECT_FALSE(SupportRecordFromEntries(renamed.mid(0, 5), read));
}

TEST(ThreemfMatrix, TransformRecordConversions) {
    QMatrix4x4 matrix;
    matrix.translate(1, 2, 3);
    matrix.rotate(30, 1, 1, 0);
    const ThreemfTransform record = MatrixToModelTransform(matrix);
    EXPECT_EQ(record.m[0][3], 1);
    EXPECT_EQ(record.m[2][3], 3);
    EXPECT_EQ(record.m[0][1], matrix(0, 1));
    EXPECT_EQ(ModelTransformToMatrix(record), matrix);
    // constData gives the matrix column by column, while the record is indexed row first, so this
    // conversion has to turn the order round to match.
    EXPECT_EQ(ArrayToModelTransform(matrix.constData()), record);
    EXPECT_EQ(GetMatrixTranslation(matrix), QVector3D(1, 2, 3));
    ClearMatrixTranslation(matrix);
    EXPECT_EQ(matrix.column(3), QVector4D(0, 0, 0, 1));

    const ThreemfTransform identity;
    EXPECT_EQ(TransformAxisPoint(2, identity.m, 1, 0.5), QVector3D(0, 0, 2.5f));
    QMatrix4x4 rows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    MatrixFromArrayTransposed(rows);
    EXPECT_EQ(rows(0, 1), 5);
}

TEST(VertexDeduplication, CubeBecomesEightVerticesInOrderOfFirstUse) {
    const jov::testing::Soup cube = jov::testing::Box(0, 0, 0, 1, 1, 1);
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
    QList<int> percents;
    ASSERT_TRUE(DeduplicateVertices(cube.corners.data(), cube.corners.size(), vertices, triangles,
                                    [&percents](int p) {
                                        percents.append(p);
                                        return true;
                                    }));
    EXPECT_EQ(vertices.size(), 8u * 3);
    EXPECT_EQ(triangles.size(), 12u * 3);
    EXPECT_EQ(triangles[0], 0u);
    EXPECT_EQ(triangles[1], 1u);
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(vertices[triangles[t] * 3 + k], cube.corners[t * 3 + k]);
        }
    }
    EXPECT_EQ(percents.first(), 8);  // 1 of 12 triangles
    EXPECT_EQ(percents.last(), 100);
    EXPECT_EQ(percents.size(), 12);
}

TEST(VertexDeduplication, MergesWithinAGridCellAndDropsCollapsedTriangles) {
    // Corners 0.0004 apart: merged inside one 0.001 cell (the first is
    // kept), separate across a cell border; the second triangle collapses.
    const std::vector<float> soup = {0.0002f, 0, 0, 1,       0, 0, 0, 1, 0,
                                     0.0006f, 0, 0, 0.0009f, 0, 0, 2, 2, 2,
                                     0.0008f, 0, 0, 0.0012f, 0, 0, 5, 5, 5};
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
    ASSERT_TRUE(DeduplicateVertices(soup.data(), soup.size(), vertices, triangles, nullptr));
    // The second triangle is dropped, yet its corner (2, 2, 2) stays as vertex 3 without a user,
    // so the indices go from 2 to 4. 0.0008 shares cell 0 with 0.0002 and gets index 0; 0.0012
    // lies in cell 1 and becomes vertex 4.
    EXPECT_EQ(triangles, (std::vector<std::uint32_t>{0, 1, 2, 0, 4, 5}));
    EXPECT_EQ(vertices.size(), 6u * 3);
    EXPECT_EQ(vertices[0], 0.0002f);
    EXPECT_EQ(vertices[12], 0.0012f);

    // Stopped by progress, or refused for a coordinate out of range.
    EXPECT_FALSE(DeduplicateVertices(soup.data(), soup.size(), vertices, triangles,
                                     [](int) { return false; }));
    std::vector<float> far = soup;
    far[5] = -2e9f;
    EXPECT_FALSE(DeduplicateVertices(far.data(), far.size(), vertices, triangles, nullptr));

    // Kilometres away every corner keeps its own cell (no 32-bit wrap).
    const std::vector<float> distant = {3e6f, 0, 0, 3e6f + 1, 0, 0, 3e6f, 1, 0,
                                        4e6f, 0, 0, 4e6f + 1, 0, 0, 4e6f, 1, 0};
    // 3e6 divided by 0.001 is cell 3e9, more than a signed 32-bit number holds. Floats of this
    // size are 0.25 apart, so the added 1 is kept exactly.
    ASSERT_TRUE(DeduplicateVertices(distant.data(), distant.size(), vertices, triangles, nullptr));
    EXPECT_EQ(vertices.size(), 6u * 3);
    EXPECT_EQ(triangles.size(), 6u);
}

// Large soups are shared among threads: the vertices, their order and the
// triangles are those of one thread, byte for byte, also with corners merged
// within a cell and collapsed triangles; stops and range errors hold too.
TEST(VertexDeduplication, ThreadsGiveTheResultOfOne) {
    jov::testing::Soup soup = jov::testing::PortableSphereWithTriangles(40, 150000);
    const jov::testing::Soup torus = jov::testing::Torus(20, 6, 240, 120);
    soup.corners.insert(soup.corners.end(), torus.corners.begin(), torus.corners.end());
    // Where the first corner lies within 0.0003 of its cell's upper border, the moved one crosses
    // over and the triangle stays, so merged and separate pairs can both occur.
    for (std::size_t t = 0; t < soup.corners.size() / 9; t += 97) {
        soup.corners[t * 9 + 3] = soup.corners[t * 9] + 0.0003f;  // a corner merged: collapsed
        soup.corners[t * 9 + 4] = soup.corners[t * 9 + 1];
        soup.corners[t * 9 + 5] = soup.corners[t * 9 + 2];
    }
    ASSERT_GE(soup.corners.size() / 9, 1u << 16);
    std::vector<float> oneVertices, vertices;
    std::vector<std::uint32_t> oneTriangles, triangles;
    ASSERT_TRUE(DeduplicateVertices(soup.corners.data(), soup.corners.size(), oneVertices,
                                    oneTriangles, nullptr, 1));
    for (int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        QList<int> percents;
        ASSERT_TRUE(DeduplicateVertices(
            soup.corners.data(), soup.corners.size(), vertices, triangles,
            [&percents](int p) {
                // Appending takes no lock, so progress calls must not overlap, however many
                // threads work.
                percents.append(p);
                return true;
            },
            threads));
        EXPECT_TRUE(vertices == oneVertices);
        EXPECT_TRUE(triangles == oneTriangles);
        EXPECT_EQ(percents.last(), 100);
        EXPECT_FALSE(DeduplicateVertices(
            soup.corners.data(), soup.corners.size(), vertices, triangles,
            [](int p) { return p < 50; }, threads));
    }
    // Without a dropped triangle the index count would equal the corner count, and the comparisons
    // above would prove nothing about collapsed ones.
    EXPECT_LT(oneTriangles.size(), soup.corners.size() / 3) << "no triangle collapsed";
    std::vector<float> far = soup.corners;
    // NaN compares false with any limit, so a range check has to be phrased to catch it; it sits
    // mid-array, away from the first thread's start.
    far[far.size() / 2] = std::nanf("");
    EXPECT_FALSE(DeduplicateVertices(far.data(), far.size(), vertices, triangles, nullptr, 4));
}
