/*
 * Compares the text that ObjWriter::Format makes from small meshes, mostly character by character,
 * and then checks how WriteObjFile puts it on disk. Facet builds a facet of one colour without
 * texture coordinates, which tests adjust where needed, and Format wraps the writer for meshes
 * that must succeed. The expected texts rest on one numbering rule: a vertex gets a line for each
 * different look its live facets give it, and faces refer to those lines, not to the mesh's own
 * vertex numbers.
 */
#include "io/ObjWriter.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "IoTestSupport.h"

namespace jovmesh::io {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;

// The colour goes to the three corners alike. Texture index -1 means none, and material -1 marks a
// facet that is drawn by its colour.
ObjFacet Facet(int a, int b, int c, int material = -1, std::uint8_t r = 255, std::uint8_t g = 255,
               std::uint8_t bl = 255) {
    ObjFacet f{};
    for (int k = 0; k < 3; ++k) {
        f.colors[3 * k] = r;
        f.colors[3 * k + 1] = g;
        f.colors[3 * k + 2] = bl;
        f.texcoord[k] = -1;
    }
    f.vertex[0] = a;
    f.vertex[1] = b;
    f.vertex[2] = c;
    f.material = static_cast<std::int16_t>(material);
    f.deleted = false;
    return f;
}

// A refused mesh is reported here but does not stop the caller, which then compares whatever text
// there is.
std::string Format(const ObjMesh& mesh) {
    std::string text;
    EXPECT_TRUE(ObjWriter::Format(mesh, &text));
    return text;
}

const std::vector<float> kFourVertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

TEST(ObjWriter, ColouredMeshWritesOneColouredLinePerVertex) {
    ObjMesh mesh;
    mesh.positions = kFourVertices;
    mesh.facets = {Facet(0, 1, 2, -1, 255, 0, 0), Facet(0, 2, 3, -1, 255, 0, 0)};
    EXPECT_EQ(Format(mesh),
              "mtllib output.mtl\n"
              "v 0.00000 0.00000 0.00000 1.000 0.000 0.000\n"
              "v 1.00000 0.00000 0.00000 1.000 0.000 0.000\n"
              "v 0.00000 1.00000 0.00000 1.000 0.000 0.000\n"
              "v 0.00000 0.00000 1.00000 1.000 0.000 0.000\n"
              "usemtl -1\n"
              "f 1 2 3\n"
              "f 1 3 4\n");
}

TEST(ObjWriter, SharedVertexWithTwoColoursWritesTwoLines) {
    ObjMesh mesh;
    mesh.positions = kFourVertices;
    mesh.facets = {Facet(0, 1, 2, -1, 255, 0, 0), Facet(0, 2, 3, -1, 0, 0, 255)};
    EXPECT_EQ(Format(mesh),
              "mtllib output.mtl\n"
              "v 0.00000 0.00000 0.00000 1.000 0.000 0.000\n"
              "v 0.00000 0.00000 0.00000 0.000 0.000 1.000\n"
              "v 1.00000 0.00000 0.00000 1.000 0.000 0.000\n"
              "v 0.00000 1.00000 0.00000 1.000 0.000 0.000\n"
              "v 0.00000 1.00000 0.00000 0.000 0.000 1.000\n"
              "v 0.00000 0.00000 1.00000 0.000 0.000 1.000\n"
              "usemtl -1\n"
              "f 1 3 4\n"
              "f 2 5 6\n");
}

TEST(ObjWriter, VertexOfAWideFanWritesOneLinePerColour) {
    // 40 facets around vertex 0 in three colours: the hub gets three lines,
    // numbered in order of first appearance, and each face names its colour's.
    ObjMesh mesh;
    mesh.positions = {0, 0, 0};
    const std::uint8_t colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int f = 0; f < 40; ++f) {
        // The x values start at 1, so no rim vertex prints the same coordinates as the hub and the
        // search below counts hub lines alone.
        mesh.positions.insert(mesh.positions.end(), {float(f + 1), 0, 0});
        const std::uint8_t* c = colours[f % 3];
        // The last facet goes back to vertex 1 to close the fan; f + 2 would be 41, one past the
        // last vertex.
        mesh.facets.push_back(Facet(0, f + 1, f == 39 ? 1 : f + 2, -1, c[0], c[1], c[2]));
    }
    const std::string text = Format(mesh);
    std::size_t hubLines = 0;
    for (std::size_t at = 0;
         (at = text.find("\nv 0.00000 0.00000 0.00000 ", at)) != std::string::npos; ++at)
        ++hubLines;
    EXPECT_EQ(hubLines, 3u);
    // The three hub lines must stand together and be the first vertex lines in the text. The + 1
    // steps over the line break that the search string begins with.
    EXPECT_EQ(text.find("v 0.00000 0.00000 0.00000 1.000 0.000 0.000\n"
                        "v 0.00000 0.00000 0.00000 0.000 1.000 0.000\n"
                        "v 0.00000 0.00000 0.00000 0.000 0.000 1.000\n"),
              text.find("\nv ") + 1);
    const std::size_t faces = text.find("usemtl -1\n");
    ASSERT_NE(faces, std::string::npos);
    std::size_t at = faces;
    for (int f = 0; f < 40; ++f) {
        // Skips the three characters of the match, so that stoi reads the first number of the
        // face. That is the hub's line for the facet's colour: 1, 2, 3, 1 and so on.
        at = text.find("\nf ", at) + 3;
        EXPECT_EQ(std::stoi(text.substr(at)), f % 3 + 1) << f;
    }
}

TEST(ObjWriter, TexturedAndColouredCornersOfOneVertex) {
    ObjMesh mesh;
    mesh.positions = kFourVertices;
    mesh.texcoords = {0.25, 0.5, 0.125, 1, 0, 0};
    ObjFacet textured = Facet(0, 1, 2, 0);
    textured.texcoord[0] = 0;
    textured.texcoord[1] = 1;
    textured.texcoord[2] = 2;
    mesh.facets = {textured, Facet(0, 2, 3, -1, 0, 255, 0)};
    EXPECT_EQ(Format(mesh),
              "mtllib output.mtl\n"
              "vt 0.25000 0.50000\n"
              "vt 0.12500 1.00000\n"
              "vt 0.00000 0.00000\n"
              "v 0.00000 0.00000 0.00000\n"
              "v 0.00000 0.00000 0.00000 0.000 1.000 0.000\n"
              "v 1.00000 0.00000 0.00000\n"
              "v 0.00000 1.00000 0.00000\n"
              "v 0.00000 1.00000 0.00000 0.000 1.000 0.000\n"
              "v 0.00000 0.00000 1.00000 0.000 1.000 0.000\n"
              "usemtl -1\n"
              "f 2 5 6\n"
              "usemtl 0\n"
              "f 1/1 3/2 4/3\n");
}

TEST(ObjWriter, GroupsByAscendingMaterialAndSkipsDeletedFacets) {
    ObjMesh mesh;
    mesh.positions = kFourVertices;
    mesh.positions.insert(mesh.positions.end(), {5, 5, 5});  // used only by a deleted facet
    mesh.texcoords = {0, 0};
    // Points the three corners at the single texture coordinate, so that the faces of a real
    // material come out in the "1/1" form.
    auto textured = [](int a, int b, int c, int material) {
        ObjFacet f = Facet(a, b, c, material);
        for (int& t : f.texcoord) t = 0;
        return f;
    };
    ObjFacet gone = Facet(4, 1, 2);
    gone.deleted = true;
    mesh.facets = {textured(0, 1, 2, 2), textured(0, 2, 3, 0), Facet(1, 2, 3), gone,
                   textured(1, 3, 0, 2)};
    const std::string text = Format(mesh);
    EXPECT_EQ(text.find("5.00000"), std::string::npos);
    const std::size_t minus = text.find("usemtl -1\n"), zero = text.find("usemtl 0\n"),
                      two = text.find("usemtl 2\n");
    ASSERT_NE(two, std::string::npos);
    EXPECT_LT(minus, zero);
    EXPECT_LT(zero, two);
    // Facets of material 2 in facet order after its line.
    EXPECT_EQ(text.substr(two), "usemtl 2\nf 1/1 2/1 4/1\nf 2/1 6/1 1/1\n");
}

TEST(ObjWriter, MeshWithoutLiveFacetsWritesHeaderAndTextureLines) {
    ObjMesh mesh;
    mesh.positions = kFourVertices;
    mesh.texcoords = {0.5, 0.5};
    ObjFacet gone = Facet(0, 1, 2);
    gone.deleted = true;
    mesh.facets = {gone};
    // Texture lines are written whether used or not, but a vertex needs a live facet, so the four
    // positions leave no trace.
    EXPECT_EQ(Format(mesh), "mtllib output.mtl\nvt 0.50000 0.50000\n");
}

// The material still gets its usemtl line and the vertices stay without colour; just the texture
// half of the face tokens is missing.
TEST(ObjWriter, TexturedFacetWithoutTextureCoordinatesGetsAPlainFace) {
    ObjMesh mesh;
    mesh.positions = kFourVertices;
    mesh.facets = {Facet(0, 1, 2, 3)};
    EXPECT_EQ(Format(mesh),
              "mtllib output.mtl\nv 0.00000 0.00000 0.00000\nv 1.00000 0.00000 0.00000\n"
              "v 0.00000 1.00000 0.00000\nusemtl 3\nf 1 2 3\n");
}

TEST(ObjWriter, RefusesIndicesOutsideTheMesh) {
    ObjMesh mesh;
    mesh.positions = kFourVertices;
    // Four vertices allow 0 to 3, so 4 is the first index out of range.
    mesh.facets = {Facet(0, 1, 4)};
    std::string text;
    EXPECT_FALSE(ObjWriter::Format(mesh, &text));
    mesh.facets = {Facet(0, 1, 2, 0)};
    // The mesh has no texture coordinates, so 3 is out of range, while the -1 in the other two
    // corners is accepted as none.
    mesh.facets[0].texcoord[1] = 3;
    EXPECT_FALSE(ObjWriter::Format(mesh, &text));
    mesh.facets[0].deleted = true;  // deleted facets are not looked at
    EXPECT_TRUE(ObjWriter::Format(mesh, &text));
}

TEST(ObjWriter, ReplacesTheTargetOnlyWhenComplete) {
    TempFolder folder;
    const std::string path = folder.Write("out.obj", "old contents");
    ObjMesh bad;
    bad.positions = kFourVertices;
    bad.facets = {Facet(0, 1, 9)};
    EXPECT_FALSE(WriteObjFile(path, bad));
    // The mesh is refused before the target is touched, so the old file survives byte for byte.
    EXPECT_EQ(ReadFileBytes(path), "old contents");

    ObjMesh good;
    good.positions = kFourVertices;
    good.facets = {Facet(0, 1, 2)};
    ASSERT_TRUE(WriteObjFile(path, good));
    EXPECT_EQ(ReadFileBytes(path).substr(0, 18), "mtllib output.mtl\n");
    EXPECT_FALSE(WriteObjFile(folder.Path() + "/no/such/folder/out.obj", good));
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    // The folder has seen a refused mesh, a successful write and a write to a folder that does not
    // exist. Just out.obj may remain.
    EXPECT_EQ(entries, 1);
}

TEST(ObjWriter, WritesPointsUnderAGermanLocale) {
    testing::GermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale installed";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    ASSERT_STREQ(printed, "1,5");  // the locale really is in force
    ObjMesh mesh;
    mesh.positions = {0.5f, 1.25f, -2.5f, 1, 0, 0, 0, 1, 0};
    mesh.facets = {Facet(0, 1, 2, -1, 128, 0, 0)};
    // 128 / 255 is 0.50196, printed as 0.502. Decimal points are expected although snprintf has
    // just printed a comma.
    EXPECT_NE(Format(mesh).find("v 0.50000 1.25000 -2.50000 0.502 0.000 0.000\n"),
              std::string::npos);
}

}  // namespace
}  // namespace jovmesh::io
