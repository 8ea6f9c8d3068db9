#include "io/StlReader.h"

#include <gtest/gtest.h>

#include <vector>

#include "IoTestSupport.h"
#include "testing/MeshFixtures.h"

namespace jovmesh::io {
namespace {

using testing::BinaryStl;
using testing::TempFolder;

const std::vector<float> kTwoTriangles = {0, 0, 0, 1, 0, 0, 0, 1, 0,  //
                                          0, 0, 1, 1, 0, 1, 0, 1, 1};

struct ProgressLog {
    int value = -1;
    std::vector<int> seen;
};

TEST(StlReader, ReadsBinaryFilesByTheirLengthAndCount) {
    TempFolder folder;
    const auto box = jov::testing::Box(0, 0, 0, 10, 20, 30);
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t triangles;
    } cases[] = {
        {"exact", BinaryStl(box.corners), 12},
        // Trailing bytes fail the length test; the text scan finds nothing and
        // the binary pass reads the header's count.
        {"trailing", BinaryStl(box.corners, 12, std::string(17, 'x')), 12},
        {"zero count", BinaryStl({}), 0},
    };
    for (const Case& c : cases) {
        ImportedSoup soup;
        const bool ok = StlReader(nullptr).Read(folder.Write("f.stl", c.bytes), &soup);
        EXPECT_EQ(ok, c.triangles > 0) << c.name;
        EXPECT_EQ(soup.TriangleCount(), c.triangles) << c.name;
    }
    ImportedSoup soup;
    StlReader(nullptr).Read(folder.Write("box.stl", BinaryStl(box.corners)), &soup);
    EXPECT_EQ(soup.corners, box.corners);
    EXPECT_TRUE(soup.colors.empty() && soup.texcoords.empty() && soup.materials.empty());

    // A file of exactly 84 + 50 x count bytes is binary, even when its header
    // reads as an ASCII facet: the text is never scanned.
    std::string textHeader = BinaryStl(kTwoTriangles);
    const std::string words = "solid\nfacet\nvertex 9 9 9\nvertex 8 8 8\nvertex 7 7 7\nendfacet\n";
    textHeader.replace(0, words.size(), words);
    StlReader(nullptr).Read(folder.Write("header.stl", textHeader), &soup);
    EXPECT_EQ(soup.corners, kTwoTriangles);
}

TEST(StlReader, DamagedBinaryFilesGiveNothing) {
    TempFolder folder;
    const std::string full = BinaryStl(kTwoTriangles);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the header", std::string(50, 'a')},
        {"header only, count 2", full.substr(0, 84)},
        {"truncated facet", full.substr(0, 84 + 50 + 20)},
        {"count beyond the file", BinaryStl(kTwoTriangles, 0xFFFFFFFFu)},
    };
    for (const Case& c : cases) {
        ImportedSoup soup;
        soup.corners = {1, 2, 3};  // cleared by the reader
        EXPECT_FALSE(StlReader(nullptr).Read(folder.Write("bad.stl", c.bytes), &soup)) << c.name;
        EXPECT_TRUE(soup.corners.empty()) << c.name;
    }
}

TEST(StlReader, ReadsAsciiVertexTriplesAcrossFacets) {
    TempFolder folder;
    const char* facet3 =
        "facet normal 0 0 1\n outer loop\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
        " endloop\nendfacet\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<float> corners;
    } cases[] = {
        {"one facet",
         std::string("solid a\n") + facet3 + "endsolid a\n",
         {0, 0, 0, 1, 0, 0, 0, 1, 0}},
        {"CR LF and tabs",
         "solid a\r\n facet normal 0 0 1\r\n\touter loop\r\n\tvertex 0 0 0\r\n"
         "\tvertex 1.5e0 0 0\r\n\tvertex 0 -2 +3\r\n endloop\r\n endfacet\r\n",
         {0, 0, 0, 1.5f, 0, 0, 0, -2, 3}},
        // Four vertices in one facet shift the next facet; the last incomplete
        // triangle is dropped.
        {"four vertex facet",
         "solid\nfacet\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nvertex 5 5 5\nendfacet\n"
         "facet\nvertex 2 0 0\nvertex 0 2 0\nvertex 9 9 9\nendfacet\nendsolid\n",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5, 2, 0, 0, 0, 2, 0}},
        // Vertex words outside a facet do not count.
        {"vertices outside facets",
         std::string("solid\nvertex 7 7 7\n") + facet3 + "vertex 8 8 8\nendsolid\n",
         {0, 0, 0, 1, 0, 0, 0, 1, 0}},
        // A number that cannot be read ends the reading; what came before stays.
        {"broken number",
         std::string("solid\n") + facet3 + "facet\nvertex 1 1 1\nvertex oops 0 0\n",
         {0, 0, 0, 1, 0, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        ImportedSoup soup;
        // Pad short texts so no text is mistaken for a binary file by length.
        StlReader(nullptr).Read(folder.Write("a.stl", c.text), &soup);
        EXPECT_EQ(soup.corners, c.corners) << c.name;
    }
}

TEST(StlReader, AsciiWithoutVerticesGivesNothing) {
    TempFolder folder;
    ImportedSoup soup;
    EXPECT_FALSE(StlReader(nullptr).Read(folder.Write("e.stl", "solid x\nendsolid x\n"), &soup));
    // Long enough for a header, but its count (text bytes) asks for more than the file.
    const std::string longText = "solid " + std::string(200, 'x') + "\nendsolid\n";
    EXPECT_FALSE(StlReader(nullptr).Read(folder.Write("l.stl", longText), &soup));
    EXPECT_TRUE(soup.corners.empty());
}

TEST(StlReader, ReportsProgressOnlyWhenTheFileOpens) {
    TempFolder folder;
    int progress = -1;
    ImportedSoup soup;
    StlReader(&progress).Read(folder.Path() + "/missing.stl", &soup);
    EXPECT_EQ(progress, -1);
    StlReader(&progress).Read(folder.Write("p.stl", BinaryStl(kTwoTriangles)), &soup);
    EXPECT_EQ(progress, 48);
    EXPECT_EQ(soup.TriangleCount(), 2u);
}

TEST(StlReader, OnlyDegenerateTrianglesGiveNothing) {
    TempFolder folder;
    ImportedSoup soup;
    const std::vector<float> flat = {1, 1, 1, 1, 1, 1, 2, 2, 2};
    EXPECT_FALSE(StlReader(nullptr).Read(folder.Write("d.stl", BinaryStl(flat)), &soup));
}

}  // namespace
}  // namespace jovmesh::io
