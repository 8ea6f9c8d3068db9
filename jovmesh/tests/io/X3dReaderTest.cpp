/*
 * Checks how an X3D document becomes the kind of node tree that the VRML parser builds, and that
 * such a tree imports as triangles. The Scene helper writes the XML to a temporary file and reads
 * it, Document supplies the elements around the part under test, and SceneNode steps down to that
 * part's parent. Siblings are met last first, which decides both the index of a child and whether
 * a USE finds its DEF.
 */
#include "io/X3dReader.h"

#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "io/SceneImport.h"

namespace jovmesh::io {
namespace {

using testing::TempFolder;

// The nodes come from this object's pool, so it must outlive any use of root. A refused document
// leaves root null, so tests that expect a tree assert on it first.
struct Scene {
    TempFolder folder;
    VrmlNodePool pool;
    VrmlNode* root = nullptr;
    explicit Scene(const std::string& xml) {
        root = ReadX3dScene(pool, folder.Write("s.x3d", xml));
    }
};

std::string Document(const std::string& scene) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<X3D profile=\"Immersive\"><head><meta "
           "name=\"a\"/></head><Scene>" +
           scene + "</Scene></X3D>";
}

// The Scene element comes last under X3D, so with children in reverse order it is child 0. root
// must not be null.
VrmlNode* SceneNode(const Scene& s) {
    return s.root->children.at(0);
}

TEST(X3dReader, BuildsNodesWithChildrenInReverseOrder) {
    Scene s(
        Document("<Shape><Appearance/><IndexedFaceSet coordIndex='0 1 2 -1 2 3 0 -1'/></Shape>"));
    ASSERT_NE(s.root, nullptr);
    EXPECT_EQ(s.root->kind, kVrmlX3d);
    EXPECT_EQ(s.root->typeName, "X3D");
    VrmlNode* shape = SceneNode(s)->children.at(0);
    ASSERT_EQ(shape->children.size(), 2u);
    EXPECT_EQ(shape->children[0]->typeName, "IndexedFaceSet");
    EXPECT_EQ(shape->children[1]->typeName, "Appearance");
    EXPECT_EQ(shape->children[0]->coordIndex, (std::vector<int>{0, 1, 2, 2, 3, 0}));
}

TEST(X3dReader, AttributeTexts) {
    Scene s(
        Document("<Coordinate point='0 0 0 1 0 0 0 1 0'/>"
                 "<Coordinate point='0,0,0 1,0,0'/>"
                 "<ColorRGBA color='1 0 0 0.5 0 1 0 1'/>"
                 "<Material diffuseColor='0.2 0.4 0.6' transparency='0.5'/>"
                 "<ImageTexture url='tex.png'/>"
                 "<ImageTexture url='\"tex.png\"'/>"
                 "<IndexedFaceSet colorPerVertex='false' color='1 1 1'/>"
                 "<Transform translation='1 2 3' rotation='0 0 1 1.5708' scale='2 2 2'/>"));
    ASSERT_NE(s.root, nullptr);
    const auto& n = SceneNode(s)->children;
    ASSERT_EQ(n.size(), 8u);
    // Children come in reverse document order.
    EXPECT_EQ(n[7]->point.size(), 9u);
    // Words between blanks are read up to their first comma: 0,0,0 gives 0 and 1,0,0 gives 1.
    EXPECT_EQ(n[6]->point, (std::vector<float>{0, 1}));
    EXPECT_EQ(n[5]->kind, kVrmlColor);
    // The fourth value of each colour, its alpha, is dropped, so eight numbers leave six.
    EXPECT_EQ(n[5]->color, (std::vector<float>{1, 0, 0, 0, 1, 0}));
    EXPECT_FLOAT_EQ(n[4]->diffuseColor[1], 0.4f);
    EXPECT_EQ(n[3]->url, "tex.png");
    EXPECT_EQ(n[2]->url, "tex.png");
    EXPECT_FALSE(n[1]->colorPerVertex);
    EXPECT_TRUE(n[1]->color.empty());  // colour only on Color nodes
    EXPECT_FLOAT_EQ(n[0]->translation[1], 2);
    EXPECT_FLOAT_EQ(n[0]->scale[2], 2);
    EXPECT_FLOAT_EQ(n[0]->rotation[3], 1.5708f);
    // Element 1 holds the y part of the turned x axis, which is the sine of the angle.
    EXPECT_NEAR(n[0]->matrix[1], 1.0, 1e-4);  // x axis turned onto y
}

TEST(X3dReader, UseSeesOnlyDefsAlreadyRecorded) {
    Scene across(
        Document("<Group><Shape DEF='S'><Box size='3 3 3'/></Shape></Group>"
                 "<Group><Shape USE='S'/></Group>"));
    ASSERT_NE(across.root, nullptr);
    // Groups are in reverse order: the second Group comes first.
    VrmlNode* used = SceneNode(across)->children.at(0)->children.at(0);
    // The first Group's children are met before the second Group's, so the DEF is known when the
    // USE is read.
    ASSERT_EQ(used->children.size(), 1u);
    EXPECT_FLOAT_EQ(used->children[0]->size[0], 3);

    Scene siblings(Document("<Shape DEF='S'><Box/></Shape><Shape USE='S'/>"));
    ASSERT_NE(siblings.root, nullptr);
    // Under one parent the later USE is met before the DEF, so it stays an empty Shape.
    EXPECT_TRUE(SceneNode(siblings)->children.at(0)->children.empty());
}

TEST(X3dReader, UseAppliesEveryDefOfItsNameInTheOrderMet) {
    // Siblings are met last first: the blue Material and the Sphere shape are
    // recorded before the red Material and the Box shape.
    Scene s(Document(
        "<Group><Material DEF='M' diffuseColor='1 0 0'/><Material DEF='M' diffuseColor='0 0 1'/>"
        "<Shape DEF='S'><Box size='1 1 1'/></Shape><Shape DEF='S'><Sphere radius='2'/></Shape>"
        "</Group><Group><Material USE='M'/><Shape USE='S'/></Group>"));
    ASSERT_NE(s.root, nullptr);
    const VrmlNode* second = SceneNode(s)->children.at(0);  // reverse order: the second Group
    ASSERT_EQ(second->children.size(), 2u);
    const VrmlNode* shape = second->children[0];
    const VrmlNode* material = second->children[1];
    EXPECT_FLOAT_EQ(material->diffuseColor[0], 1);  // the last applied wins
    EXPECT_FLOAT_EQ(material->diffuseColor[2], 0);
    // Children add up where field values overwrite: the shape receives the Sphere from one DEF and
    // the Box from the other.
    ASSERT_EQ(shape->children.size(), 2u);
    EXPECT_EQ(shape->children[0]->typeName, "Sphere");
    EXPECT_FLOAT_EQ(shape->children[0]->radius, 2);
    EXPECT_EQ(shape->children[1]->typeName, "Box");
}

// A contains the very node that uses it, so copying it into itself without a bound would never
// end. The document itself makes five nodes, counting X3D and Scene, and the limit of 20 leaves
// room for a few copies.
TEST(X3dReader, UseInsideItsOwnDefTerminates) {
    Scene s(Document("<Group DEF='A'><Box/><Group USE='A'/></Group>"));
    ASSERT_NE(s.root, nullptr);
    EXPECT_LT(s.pool.NodeCount(), 20u);
}

TEST(X3dReader, UnknownElementsAndDocumentsGiveNothing) {
    // An unknown element is skipped with its whole content, so the Shapes inside are lost. The
    // VRML parser differs: it keeps known nodes found inside unknown ones.
    Scene skipped(
        Document("<WorldInfo><Shape><Box/></Shape></WorldInfo><Viewpoint/>"
                 "<IndexedTriangleSet/><ProtoDeclare><Shape/></ProtoDeclare>"));
    ASSERT_NE(skipped.root, nullptr);
    EXPECT_TRUE(SceneNode(skipped)->children.empty());
    // The first document fails on case, as x3d is not X3D, and the second on tags that do not
    // match.
    EXPECT_EQ(Scene("<x3d><Scene/></x3d>").root, nullptr);
    EXPECT_EQ(Scene("<X3D><Scene><Shape></X3D>").root, nullptr);
    EXPECT_EQ(Scene("").root, nullptr);
    VrmlNodePool pool;
    EXPECT_EQ(ReadX3dScene(pool, "/nonexistent/file.x3d"), nullptr);
}

TEST(X3dReader, DeepNestingIsRefused) {
    std::string deep;
    for (std::size_t i = 0; i < SceneLimits::kMaxDepth + 5; ++i) deep += "<Group>";
    // The closing tags keep the XML well formed, so the refusal comes from the depth and not from
    // a syntax error.
    for (std::size_t i = 0; i < SceneLimits::kMaxDepth + 5; ++i) deep += "</Group>";
    EXPECT_EQ(Scene(Document(deep)).root, nullptr);
}

TEST(X3dReader, GeometryUsingAColourNodeReadsOnlyTheColoursItHas) {
    // The Box takes the Color node's kind and its three colour values, keeps
    // its own name and is built as a box: the corners beyond the list are white.
    TempFolder folder;
    ImportedSoup soup;
    const std::string path =
        folder.Write("c.x3d", Document("<Group><Color DEF='C' color='0.5 0 0.25'/></Group>"
                                       "<Group><Shape><Box USE='C'/></Shape></Group>"));
    ASSERT_TRUE(ImportSceneFile(path, kSceneX3d, &soup));
    ASSERT_EQ(soup.TriangleCount(), 12u);
    // Twelve triangles have 36 corners, and the single colour covers the first one. The other 35
    // lie beyond the colour list and keep 1.
    std::vector<float> expected(9 * 12, 1.0f);
    expected[0] = 0.5f;
    expected[1] = 0.0f;
    expected[2] = 0.25f;
    EXPECT_EQ(soup.colors, expected);
}

TEST(X3dReader, ImportsShapesThroughTheSceneImport) {
    TempFolder folder;
    ImportedSoup soup;
    const std::string path = folder.Write(
        "box.x3d", Document("<Transform translation='10 0 0'><Shape><Appearance><Material "
                            "diffuseColor='1 0 0'/></Appearance><Box/></Shape></Transform>"));
    ASSERT_TRUE(ImportSceneFile(path, kSceneX3d, &soup));
    ASSERT_EQ(soup.TriangleCount(), 12u);
    // The box reaches x = 1 on its own, and the translation adds 10.
    EXPECT_FLOAT_EQ(soup.corners[0], 11);
    EXPECT_EQ(std::vector<float>(soup.colors.begin(), soup.colors.begin() + 3),
              (std::vector<float>{1, 0, 0}));
}

}  // namespace
}  // namespace jovmesh::io
