/*
 * Runs short OBJ texts through ObjReader and checks the soup it fills. ReadObj does the common
 * work: it writes the text to a temporary file, reads it with a given polygon splitter and returns
 * the soup. The default splitter here, RecordingFan, adds the rings it receives to the global
 * g_rings, so a test that looks there has to clear it first. SixZeros and OutOfRange return fixed
 * answers instead, to see how the reader treats what a splitter hands back, and the last test runs
 * the reader's own default splitter.
 */
#include "io/ObjReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "IoTestSupport.h"

namespace jovmesh::io {
namespace {

using testing::TempFolder;

/// Records the rings it is given and returns a fan over them.
std::vector<std::vector<PolygonFaceCorner>> g_rings;
// A ring of n corners gives n - 2 triangles that share corner 0 and keep the ring's direction.
// Writing the test as i + 1 < size, not i < size - 1, keeps the unsigned arithmetic from wrapping
// on an empty ring, which gives no triangles.
std::vector<PolygonFaceTriangle> RecordingFan(const std::vector<PolygonFaceCorner>& ring) {
    g_rings.push_back(ring);
    std::vector<PolygonFaceTriangle> triangles;
    for (std::size_t i = 1; i + 1 < ring.size(); ++i)
        triangles.push_back({{ring[0].vertexIndex, ring[i].vertexIndex, ring[i + 1].vertexIndex},
                             {ring[0].uvIndex, ring[i].uvIndex, ring[i + 1].uvIndex}});
    return triangles;
}
// Answers any ring with vertex 0 three times and texture index 0, which is a valid-looking index
// and not the -1 of a missing one.
std::vector<PolygonFaceTriangle> SixZeros(const std::vector<PolygonFaceCorner>&) {
    return {{{0, 0, 0}, {0, 0, 0}}};
}
// Index 99 lies beyond the four vertices of the square it is used with.
std::vector<PolygonFaceTriangle> OutOfRange(const std::vector<PolygonFaceCorner>&) {
    return {{{0, 1, 99}, {-1, -1, -1}}};
}

// The flag from Read is dropped, so callers judge success by the triangles in the soup. A failed
// read shows as an empty one.
ImportedSoup ReadObj(const std::string& text, PolygonFaceSplitter splitter = &RecordingFan) {
    TempFolder folder;
    ImportedSoup soup;
    ObjReader(splitter).Read(folder.Write("m.obj", text), &soup);
    return soup;
}

// A unit square, counter-clockwise. A face line names these vertices 1 to 4, while rings and
// splitters use 0 to 3.
const char* kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
const char* kUvs = "vt 0.1 0.2\nvt 0.3 0.4\nvt 0.5 0.6\n";

// There is one part more than there are delimiters, so an empty string gives one empty part. The
// empty middle of "1//3" is what keeps a normal number from being taken for a texture number.
TEST(SplitByDelimiter, KeepsEmptyParts) {
    EXPECT_EQ(SplitByDelimiter("1//3", "/"), (std::vector<std::string>{"1", "", "3"}));
    EXPECT_EQ(SplitByDelimiter("7", "/"), (std::vector<std::string>{"7"}));
    EXPECT_EQ(SplitByDelimiter("", "/"), (std::vector<std::string>{""}));
    EXPECT_EQ(SplitByDelimiter("a/", "/"), (std::vector<std::string>{"a", ""}));
}

// A colour is multiplied by 255, cut to an integer and reduced to its low byte, without clamping.
// 0.5 gives 127.5 and so 127; 1.5 gives 382, which wraps to 126; -0.5 gives -127, which wraps to
// 129; 255 gives 65025, which wraps to 1. Channels that are absent, or come after a word that is
// no number, stay at 255.
TEST(ObjReader, ReadsTrianglesWithVertexColourBytes) {
    struct Case {
        const char* name;
        const char* colour;
        std::uint8_t r, g, b;
    } cases[] = {
        {"none", "", 255, 255, 255},
        {"red half", " 0.5", 127, 255, 255},
        {"over one", " 1.5 -0.5 255", 126, 129, 1},
        {"zero", " 0 0 0", 0, 0, 0},
        {"not a number stops", " 0.25 abc 0", 63, 255, 255},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("v 0 0 0") + c.colour + "\nv 1 0 0" + c.colour +
                                 "\nv 0 1 0" + c.colour + "\nf 1 2 3\n";
        const ImportedSoup soup = ReadObj(text);
        ASSERT_EQ(soup.TriangleCount(), 1u) << c.name;
        EXPECT_EQ(soup.corners, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0})) << c.name;
        ASSERT_EQ(soup.colorBytes.size(), 9u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(soup.colorBytes[3 * k], c.r) << c.name;
            EXPECT_EQ(soup.colorBytes[3 * k + 1], c.g) << c.name;
            EXPECT_EQ(soup.colorBytes[3 * k + 2], c.b) << c.name;
        }
        EXPECT_EQ(soup.materials, std::vector<int>{-1}) << c.name;
        EXPECT_EQ(soup.texcoords, std::vector<float>(6, 0.0f)) << c.name;
    }
}

TEST(ObjReader, CoordinatesRoundOnceToFloat) {
    // Just above the midpoint between 1 and the next float, but a double
    // would round it onto the midpoint and then down to 1.
    const ImportedSoup soup = ReadObj("v 1.00000005960464478 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_EQ(soup.TriangleCount(), 1u);
    EXPECT_EQ(soup.corners[0], std::nextafter(1.0f, 2.0f));
    // Missing coordinates read as 0 and leave the colour at white.
    const ImportedSoup partial = ReadObj("v 1 2\nv 1 1 0\nv 0 1 0\nf 1 2 3\n");
    ASSERT_EQ(partial.TriangleCount(), 1u);
    EXPECT_EQ(std::vector<float>(partial.corners.begin(), partial.corners.begin() + 3),
              (std::vector<float>{1, 2, 0}));
    EXPECT_EQ(partial.colorBytes[0], 255);
}

// The material is the number of usemtl lines so far minus one, whatever their names: three times
// "usemtl a" counts 0, 1, 2. A face takes it just when its three corners have texture numbers. The
// first face has them but no usemtl line before it, so it gets -1 and its texture coordinates stay
// 0.
TEST(ObjReader, MaterialsCountUsemtlLinesOfTexturedFaces) {
    const std::string text = std::string(kSquare) + kUvs +
                             "f 1/1 2/2 3/3\n"  // before any usemtl: -1
                             "usemtl a\nf 1/1 2/2 3/3\n"
                             "usemtl a\nf 1/3/1 2/2/1 3/1/1\n"
                             "usemtl a\nf 1//1 2//1 3//1\n"  // no texture numbers: -1
                             "f 1/1 2/2 3\n";                // one corner untextured: -1
    const ImportedSoup soup = ReadObj(text);
    EXPECT_EQ(soup.materials, (std::vector<int>{-1, 0, 1, -1, -1}));
    ASSERT_EQ(soup.texcoords.size(), 5u * 6);
    // Six floats per triangle, so the second one starts at 6 and the third at 12. The third face
    // names its texture lines as 3, 2, 1, so its pairs come out in reverse.
    const std::vector<float> second(soup.texcoords.begin() + 6, soup.texcoords.begin() + 12);
    EXPECT_EQ(second, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
    const std::vector<float> third(soup.texcoords.begin() + 12, soup.texcoords.begin() + 18);
    EXPECT_EQ(third, (std::vector<float>{0.5f, 0.6f, 0.3f, 0.4f, 0.1f, 0.2f}));
    // Untextured triangles carry 0, 0.
    EXPECT_EQ(std::vector<float>(soup.texcoords.begin(), soup.texcoords.begin() + 6),
              std::vector<float>(6, 0.0f));
}

// A corner token with too many parts is left out and the rest of the face goes on: "1 2 3 4/1/1/1"
// still has three corners and gives a triangle, "1 2 3/1/1/1" has two and gives none. Statement
// letters are case-sensitive, so the "V" line is ignored.
TEST(ObjReader, CornerTokensAndLineForms) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t triangles;
    } cases[] = {
        {"CR LF", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", 1},
        {"leading blanks and tabs", "  v 0 0 0\n\tv 1 0 0\n v 0 1 0\n   f 1 2 3\n", 1},
        {"other statements ignored",
         "# c\nmtllib x.mtl\no a\ng b\ns 1\nvn 0 0 1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nV 0 0 "
         "0\n",
         1},
        {"four-part token skipped", std::string(kSquare) + "f 1 2 3 4/1/1/1\n", 1},
        {"too few corners left", std::string(kSquare) + "f 1 2 3/1/1/1\n", 0},
        {"two corners", std::string(kSquare) + "f 1 2\n", 0},
        {"empty file", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadObj(c.text).TriangleCount(), c.triangles) << c.name;
}

// One bad index throws away the whole import, including triangles already read, as in "good face
// then bad". Indices are checked when the face line is met, so vertices that come later in the
// file do not help. Relative (negative) indices are refused as well.
TEST(ObjReader, BadIndicesEndTheImportWithNothing) {
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"vertex zero", std::string(kSquare) + "f 0 1 2\n"},
        {"beyond the vertices", std::string(kSquare) + "f 1 2 5\n"},
        {"relative index", std::string(kSquare) + "f -1 -2 -3\n"},
        {"empty vertex part", std::string(kSquare) + "f /1 2 3\n"},
        {"face before its vertices", "v 0 0 0\nf 1 2 3\nv 1 0 0\nv 0 1 0\n"},
        {"texture beyond the list", std::string(kSquare) + kUvs + "f 1/1 2/2 3/4\n"},
        {"polygon beyond the vertices", std::string(kSquare) + "f 1 2 3 4 9\n"},
        {"huge number", std::string(kSquare) + "f 1 2 99999999999999999999\n"},
        {"good face then bad", std::string(kSquare) + "f 1 2 3\nf 1 2 7\n"},
    };
    for (const Case& c : cases) {
        const ImportedSoup soup = ReadObj(c.text);
        EXPECT_EQ(soup.TriangleCount(), 0u) << c.name;
        EXPECT_TRUE(soup.colorBytes.empty() && soup.materials.empty()) << c.name;
    }
    // A triangulator that answers with an index outside the mesh is refused too.
    EXPECT_EQ(ReadObj(std::string(kSquare) + "f 1 2 3 4\n", &OutOfRange).TriangleCount(), 0u);
}

TEST(ObjReader, PolygonsGoToTheTriangulatorWithoutRepeatedNeighbours) {
    // The list is global and ReadObj adds to it in other tests too, so the count below needs a
    // fresh start.
    g_rings.clear();
    const std::string text = std::string(kSquare) + kUvs +
                             "v 0 1 0.0000005\n"       // 5: within 1e-6 of vertex 4
                             "f 1/1 2/2 3/3 4 5 1\n";  // last repeats the first: kept
    // Six corners go in. Vertex 5 is 5e-7 away from vertex 4 and is dropped, which leaves five.
    // The closing corner is also vertex 1, but its neighbour in the list is vertex 4, so it stays.
    // Corners without a texture number reach the splitter as -2. The fan over five corners then
    // gives three triangles, the last of them with two equal corners.
    const ImportedSoup soup = ReadObj(text);
    ASSERT_EQ(g_rings.size(), 1u);
    const auto& ring = g_rings[0];
    ASSERT_EQ(ring.size(), 5u);
    const int vertices[] = {0, 1, 2, 3, 0};
    const int uvs[] = {0, 1, 2, -2, -2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(ring[i].vertexIndex, vertices[i]);
        EXPECT_EQ(ring[i].uvIndex, uvs[i]);
    }
    EXPECT_DOUBLE_EQ(ring[2].x, 1.0);
    EXPECT_DOUBLE_EQ(ring[2].y, 1.0);
    EXPECT_EQ(soup.TriangleCount(), 3u);
    EXPECT_EQ(soup.materials, (std::vector<int>{-1, -1, -1}));
}

TEST(ObjReader, SixZeroTriangleNamesVertexZero) {
    const ImportedSoup soup = ReadObj(std::string(kSquare) + "usemtl m\nf 1 2 3 4 1\n", &SixZeros);
    ASSERT_EQ(soup.TriangleCount(), 1u);
    EXPECT_EQ(soup.corners, std::vector<float>(9, 0.0f));
    // Texture index 0 names no "vt" line here: the material stands, the
    // coordinates read as 0, 0 (the mesh build drops the triangle anyway).
    EXPECT_EQ(soup.materials, std::vector<int>{0});
    EXPECT_EQ(soup.texcoords, std::vector<float>(6, 0.0f));
}

TEST(ObjReader, MissingFileGivesNothing) {
    ImportedSoup soup;
    EXPECT_FALSE(ObjReader().Read("/nonexistent/folder/m.obj", &soup));
    EXPECT_EQ(soup.TriangleCount(), 0u);
}

}  // namespace
}  // namespace jovmesh::io

namespace jovmesh::io {
namespace {

// Area in the x-y plane; z is ignored. Counter-clockwise triangles add and clockwise ones
// subtract, so a flipped triangle lowers the sum instead of going unnoticed. The unit square cut
// in two gives 0.5 + 0.5 = 1.
double SoupArea(const ImportedSoup& soup) {
    double area = 0;
    const auto& c = soup.corners;
    for (std::size_t t = 0; t + 9 <= c.size(); t += 9) {
        const double ux = c[t + 3] - c[t], uy = c[t + 4] - c[t + 1];
        const double vx = c[t + 6] - c[t], vy = c[t + 7] - c[t + 1];
        area += 0.5 * (ux * vy - uy * vx);
    }
    return area;
}

TEST(ObjReader, QuadsAndPolygonsUseTheLibraryTriangulator) {
    TempFolder folder;
    ImportedSoup soup;
    ASSERT_TRUE(
        ObjReader().Read(folder.Write("q.obj", std::string(kSquare) + "f 1 2 3 4\n"), &soup));
    // Equal diagonals: the split along corners 0 and 2.
    EXPECT_EQ(soup.corners,
              (std::vector<float>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0}));
    const std::string pentagon = "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 2 0\nv -1 1 0\nf 1 2 3 4 5\n";
    // The soup still holds the two triangles of the square. A count of 3, not 5, shows that Read
    // replaces the contents.
    ASSERT_TRUE(ObjReader().Read(folder.Write("p.obj", pentagon), &soup));
    EXPECT_EQ(soup.TriangleCount(), 3u);
    // The shoelace sum over the outline is 0 + 2 + 5 + 3 + 0 = 10, and half of it is 5.
    EXPECT_NEAR(SoupArea(soup), 5.0, 1e-6);  // counter-clockwise, all inside the outline
}

}  // namespace
}  // namespace jovmesh::io
