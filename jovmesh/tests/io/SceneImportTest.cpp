/*
 * Runs small VRML scenes through the import and checks the triangle soup that comes out.
 * ImportVrml writes the text to a temporary file and returns the soup, so parsing, search,
 * transforms and mesh building are tested together; the first test calls the parser and the search
 * functions directly. A soup is a set of flat arrays, with nine corner floats, nine colour floats,
 * six texture floats and one material number for a triangle. The offsets in the expectations
 * follow from that layout.
 */
#include "io/SceneImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "IoTestSupport.h"
#include "io/VrmlParser.h"

namespace jovmesh::io {
namespace {

using testing::SoupVolume;
using testing::TempFolder;

// Puts the VRML header line before the text and imports it from a folder that lives until the
// function returns. Without ok, the caller has to judge by the soup alone.
ImportedSoup ImportVrml(const std::string& text, bool* ok = nullptr) {
    TempFolder folder;
    ImportedSoup soup;
    const bool read =
        ImportSceneFile(folder.Write("s.wrl", "#VRML V2.0 utf8\n" + text), kSceneVrml, &soup);
    if (ok) *ok = read;
    return soup;
}

// Steps through one coordinate of the flat x, y, z list, so axis must be 0, 1 or 2. An empty soup
// gives infinity, which no finite expectation matches.
float MinOf(const ImportedSoup& s, int axis) {
    float m = INFINITY;
    for (std::size_t i = axis; i < s.corners.size(); i += 3) m = std::min(m, s.corners[i]);
    return m;
}
float MaxOf(const ImportedSoup& s, int axis) {
    float m = -INFINITY;
    for (std::size_t i = axis; i < s.corners.size(); i += 3) m = std::max(m, s.corners[i]);
    return m;
}

// The box sizes 1, 2 and 3 serve as labels, so the order of the collected shapes can be read from
// them.
TEST(SceneSearch, FindAndCollectFollowTheLastPushedBranchFirst) {
    VrmlNodePool pool;
    VrmlParser parser(pool);
    const std::string text = SpaceOutVrmlText(
        "Group { children [ Group { children [ Material { diffuseColor 1 0 0 } "
        "Shape { geometry Box { size 1 1 1 } } ] } Shape { geometry Box { size 2 2 2 } } "
        "Group { children [ Material { diffuseColor 0 0 1 } Shape { geometry Box { size 3 3 3 } } "
        "] } ] }");
    parser.Parse(text);
    VrmlNode* top = parser.Root()->children.at(0);
    // The second group's Material is found before the first group's.
    const VrmlNode* material = FindNodeByName(top, "Material");
    ASSERT_NE(material, nullptr);
    EXPECT_FLOAT_EQ(material->diffuseColor[2], 1.0f);
    std::vector<VrmlNode*> shapes;
    EXPECT_EQ(CollectShapes(parser.Root(), &shapes), 3u);
    // Shape children first, then the subtrees of the other children, last first.
    const float sizes[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(shapes[i]->children.at(0)->size[0], sizes[i]) << i;
}

TEST(SceneImport, DefaultPrimitivesFaceOutward) {
    struct Case {
        const char* geometry;
        // The sphere's 7936 fits 62 rings of 64 points between two poles: 61 bands of 128
        // triangles and 64 triangles at each pole.
        std::size_t triangles;
        // Volumes are those of the exact solids with radius 1 and height 2, or edge 2 for the box.
        // The tolerances leave room for flat facets: a 60-sided base has an area of about 3.1359
        // instead of 3.1416, so the cone loses about 0.004.
        double volume, tolerance;
        bool reachesOneOnEveryAxis;  // the sphere's rings stop short of x, z = 1
    } cases[] = {
        {"Box { }", 12, 8.0, 1e-9, true},
        {"Cone { }", 120, M_PI * 2 / 3, 0.01, true},
        {"Cylinder { }", 240, M_PI * 2, 0.02, true},
        {"Sphere { }", 7936, M_PI * 4 / 3, 0.05, false},
    };
    for (const Case& c : cases) {
        const ImportedSoup soup = ImportVrml(std::string("Shape { geometry ") + c.geometry + " }");
        ASSERT_EQ(soup.TriangleCount(), c.triangles) << c.geometry;
        EXPECT_NEAR(SoupVolume(soup.corners), c.volume, c.tolerance) << c.geometry;
        EXPECT_EQ(soup.colors, std::vector<float>(9 * c.triangles, 1.0f)) << c.geometry;
        EXPECT_EQ(soup.texcoords, std::vector<float>(6 * c.triangles, 0.0f)) << c.geometry;
        EXPECT_EQ(soup.materials, std::vector<int>(c.triangles, -1)) << c.geometry;
        for (int axis = 0; axis < 3; ++axis) {
            // The sphere's poles lie on the y axis, so its extent can still be checked there.
            if (!c.reachesOneOnEveryAxis && axis != 1) continue;
            EXPECT_NEAR(MinOf(soup, axis), -1.0f, 1e-6) << c.geometry;
            EXPECT_NEAR(MaxOf(soup, axis), 1.0f, 1e-6) << c.geometry;
        }
    }
}

// Offsets count floats: 60 * 9 skips the base and 3 more skip a corner, so the apex is the second
// corner of its triangle. In the sphere, floats 6 to 8 are the third corner of triangle 0.
TEST(SceneImport, ConeApexAndSphereOrder) {
    const ImportedSoup cone = ImportVrml("Shape { geometry Cone { } }");
    // The first side triangle (after the 60 base triangles) holds the apex.
    EXPECT_EQ(
        std::vector<float>(cone.corners.begin() + 60 * 9 + 3, cone.corners.begin() + 60 * 9 + 6),
        (std::vector<float>{0, 1, 0}));
    const ImportedSoup sphere = ImportVrml("Shape { geometry Sphere { radius 2 } }");
    // The first triangle joins the lowest ring's points 3905 and 3968 to the lower pole.
    EXPECT_EQ(std::vector<float>(sphere.corners.begin() + 6, sphere.corners.begin() + 9),
              (std::vector<float>{0, -2, 0}));
    EXPECT_NEAR(sphere.corners[1], sphere.corners[4], 1e-6);  // both on the lowest ring
}

// A default box spans -1 to 1. In the nested case the inner scale makes that -2 to 2 and the outer
// translation moves x to -1 to 3; the other order would give 0 to 4.
TEST(SceneImport, TransformsApplyInnerFirst) {
    struct Case {
        const char* name;
        const char* text;
        float minX, maxX, minY, maxY;
    } cases[] = {
        {"translation", "Transform { translation 1 2 3 children [ Shape { geometry Box { } } ] }",
         0, 2, 1, 3},
        {"nested",
         "Transform { translation 1 0 0 children [ Transform { scale 2 2 2 children [ "
         "Shape { geometry Box { } } ] } ] }",
         -1, 3, -2, 2},
    };
    for (const Case& c : cases) {
        const ImportedSoup soup = ImportVrml(c.text);
        ASSERT_EQ(soup.TriangleCount(), 12u) << c.name;
        EXPECT_NEAR(MinOf(soup, 0), c.minX, 1e-6) << c.name;
        EXPECT_NEAR(MaxOf(soup, 0), c.maxX, 1e-6) << c.name;
        EXPECT_NEAR(MinOf(soup, 1), c.minY, 1e-6) << c.name;
        EXPECT_NEAR(MaxOf(soup, 1), c.maxY, 1e-6) << c.name;
    }
    // Rotation first, then the scale along the parent's axes: (1, 0, 0) ends at (0, 1, 0).
    const ImportedSoup turned = ImportVrml(
        "Transform { scale 2 1 1 rotation 0 0 1 1.5708 children [ Shape { geometry "
        "IndexedFaceSet { coord Coordinate { point [ 1 0 0, 0 0 0, 0 0 1 ] } coordIndex [ 0 1 2 -1 "
        "] } } ] }");
    // If the scale came first, the point would become (2, 0, 0) and turn to (0, 2, 0), so a y of 1
    // tells the orders apart.
    ASSERT_EQ(turned.TriangleCount(), 1u);
    EXPECT_NEAR(turned.corners[0], 0, 1e-4);
    EXPECT_NEAR(turned.corners[1], 1, 1e-4);
    EXPECT_NEAR(turned.corners[2], 0, 1e-4);
}

// Two triangles sharing the edge between points 1 and 2 of a unit square. The fragment ends in a
// space inside the open face set, so the caller appends further fields and the closing braces.
const char* kTwoTriangleCoords =
    "coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 1 3 2 -1 ] ";

TEST(SceneImport, ColoursByFaceVertexAndMaterial) {
    const ImportedSoup perFace = ImportVrml(
        std::string("Shape { geometry IndexedFaceSet { ") + kTwoTriangleCoords +
        "colorPerVertex FALSE colorIndex [ 1 0 ] color Color { color [ 1 0 0, 0 0 1 ] } } }");
    ASSERT_EQ(perFace.TriangleCount(), 2u);
    // colorIndex [ 1 0 ] gives the first face colour 1, blue, and the second face colour 0, red.
    // The second face starts at float 9.
    EXPECT_EQ(std::vector<float>(perFace.colors.begin(), perFace.colors.begin() + 3),
              (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(std::vector<float>(perFace.colors.begin() + 9, perFace.colors.begin() + 12),
              (std::vector<float>{1, 0, 0}));

    // Per-vertex colours by coordIndex; an index beyond the colours reads as 1.
    const ImportedSoup perVertex =
        ImportVrml(std::string("Shape { geometry IndexedFaceSet { ") + kTwoTriangleCoords +
                   "color Color { color [ 0 0 0, 0.5 0.5 0.5, 0.25 0.25 0.25 ] } } }");
    ASSERT_EQ(perVertex.TriangleCount(), 2u);
    EXPECT_FLOAT_EQ(perVertex.colors[3], 0.5f);
    EXPECT_FLOAT_EQ(perVertex.colors[9 + 3], 1.0f);  // vertex 3 has no colour

    const ImportedSoup material = ImportVrml(
        "Shape { appearance Appearance { material Material { diffuseColor 0.2 0.4 0.6 } "
        "texture ImageTexture { url \"t.png\" } } geometry Box { } }");
    ASSERT_EQ(material.TriangleCount(), 12u);
    EXPECT_EQ(std::vector<float>(material.colors.begin(), material.colors.begin() + 3),
              (std::vector<float>{0.2f, 0.4f, 0.6f}));
    EXPECT_EQ(material.materials, std::vector<int>(12, -1));  // no texture coordinates
}

// The material number counts textured shapes, not texture files: both shapes name a.png but get 0
// and 1. The untextured box gets -1 for its 12 triangles.
TEST(SceneImport, TexturedShapesCountTheirOrdinal) {
    const std::string textured =
        std::string(
            "Shape { appearance Appearance { texture ImageTexture { url \"a.png\" } } "
            "geometry IndexedFaceSet { ") +
        kTwoTriangleCoords + "texCoord TextureCoordinate { point [ 0 0, 1 0, 0 1 ] } } }\n";
    const ImportedSoup soup = ImportVrml(textured + textured + "Shape { geometry Box { } }");
    ASSERT_EQ(soup.TriangleCount(), 16u);
    std::vector<int> expected = {0, 0, 1, 1};
    expected.resize(16, -1);
    EXPECT_EQ(soup.materials, expected);
    // Texture indices follow coordIndex; point 3 has no coordinate and reads 1, 1.
    EXPECT_EQ(std::vector<float>(soup.texcoords.begin(), soup.texcoords.begin() + 12),
              (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(std::vector<float>(soup.colors.begin(), soup.colors.begin() + 3),
              (std::vector<float>{1, 1, 1}));
}

// The -1 end markers are dropped before the indices are grouped, so faces are not kept apart. The
// line set leaves 0 1 2 2 3, which is one triangle and two indices to discard; the quad leaves one
// index over.
TEST(SceneImport, IndexedSetsReadIndicesThreeAtATime) {
    struct Case {
        const char* name;
        const char* text;
        std::size_t triangles;
    } cases[] = {
        {"line set",
         "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0 1 0 0 0 1 0 1 1 0 ] } "
         "coordIndex [ 0 1 2 -1 2 3 -1 ] } }",
         1},
        {"quad is not split",
         "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 1 0 0 0 1 0 1 1 0 ] } "
         "coordIndex [ 0 1 3 2 -1 ] } }",
         1},
        {"geometry outside a shape", "Box { }", 0},
        {"shape without geometry", "Shape { appearance Appearance { } }", 0},
        {"set without coordinates", "Shape { geometry IndexedFaceSet { coordIndex [ 0 1 2 ] } }",
         0},
        {"used geometry is built again",
         "Shape { geometry DEF B Box { } } Shape { geometry USE B }", 24},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImportVrml(c.text).TriangleCount(), c.triangles) << c.name;
}

// Four points allow the indices 0 to 3. The cases are one past the end, a negative number other
// than the -1 marker, and a number too large for an int. The valid Box ahead of the bad set shows
// that a failure empties the whole soup, not just the faulty shape.
TEST(SceneImport, IndicesOutsideThePointsGiveNothing) {
    for (const char* index : {"0 1 4", "0 1 -5", "0 1 99999999999"}) {
        bool ok = true;
        const ImportedSoup soup = ImportVrml(
            std::string("Shape { geometry Box { } } Shape { geometry IndexedFaceSet { coord "
                        "Coordinate { point [ 0 0 0 1 0 0 0 1 0 1 1 0 ] } coordIndex [ ") +
                index + " ] } }",
            &ok);
        EXPECT_FALSE(ok) << index;
        EXPECT_EQ(soup.TriangleCount(), 0u) << index;
    }
}

// The first file exists and holds a box, so its refusal comes from the format number 7.
TEST(SceneImport, UnknownFormatOrMissingFileGivesNothing) {
    TempFolder folder;
    ImportedSoup soup;
    EXPECT_FALSE(ImportSceneFile(folder.Write("s.wrl", "Shape { geometry Box { } }"), 7, &soup));
    EXPECT_FALSE(ImportSceneFile(folder.Path() + "/missing.wrl", kSceneVrml, &soup));
    EXPECT_EQ(soup.TriangleCount(), 0u);
}

// A reader that follows this locale expects a decimal comma and stops at the dot: 1.5 would read
// as 1, and the largest x would be 0.5 instead of 0.75.
TEST(SceneImport, ReadsNumbersUnderAGermanLocale) {
    testing::GermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale installed";
    const ImportedSoup soup = ImportVrml("Shape { geometry Box { size 1.5 2.5 0.5 } }");
    EXPECT_NEAR(MaxOf(soup, 0), 0.75f, 1e-6);
    EXPECT_NEAR(MaxOf(soup, 1), 1.25f, 1e-6);
}

}  // namespace
}  // namespace jovmesh::io
