/*
 * Checks the reading of VRML text from the bottom up: name tables, tokens, spacing, then whole
 * node trees. Text has to pass through SpaceOutVrmlText before parsing, because that sets braces
 * and brackets apart as tokens of their own. The Parsed helper runs the steps in this order and
 * owns the pool that the nodes come from. The last tests check the limits on nesting and node
 * count, which are reported through Failed.
 */
#include "io/VrmlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace jovmesh::io {
namespace {

// Runs the cursor over the raw text, without the spacing step, so commas stay attached to their
// words. The cursor reads from the caller's string, which has to stay alive until Next returns
// false.
std::vector<std::string> Tokens(const std::string& text) {
    VrmlCursor cursor;
    cursor.position = text.c_str();
    std::vector<std::string> tokens;
    std::string token;
    while (cursor.Next(&token)) tokens.push_back(token);
    return tokens;
}

// The pool is declared before the parser because the parser's initialiser uses it, and members are
// initialised in declaration order. The spaced text is gone once the constructor ends, but the
// nodes can be read as long as this object lives.
struct Parsed {
    VrmlNodePool pool;
    VrmlParser parser{pool};
    VrmlNode* root = nullptr;
    explicit Parsed(const std::string& text) {
        const std::string spaced = SpaceOutVrmlText(text);
        parser.Parse(spaced);
        root = parser.Root();
    }
    VrmlNode* Child(std::size_t i) const { return root->children.at(i); }
};

// Numbers start at 1, and 0 stands for an unknown name. Matching is case sensitive: transform is
// unknown although Transform is 12.
TEST(VrmlNames, KindsAndFieldsAreNumberedInTableOrder) {
    EXPECT_EQ(VrmlKindFromName("Appearance"), 1);
    EXPECT_EQ(VrmlKindFromName("Transform"), 12);
    EXPECT_EQ(VrmlKindFromName("ColorRGBA"), 19);
    EXPECT_EQ(VrmlKindFromName("transform"), 0);
    EXPECT_EQ(VrmlKindFromName(""), 0);
    EXPECT_EQ(VrmlFieldFromName("rotation"), 1);
    EXPECT_EQ(VrmlFieldFromName("center"), 18);
    EXPECT_EQ(VrmlFieldFromName("diffuseColor"), 42);
    EXPECT_EQ(VrmlFieldFromName("transparency"), 0);
    VrmlNodePool pool;
    VrmlNode* rgba = CreateVrmlNode(pool, kVrmlColorRgba);
    EXPECT_EQ(rgba->typeName, "Color");
    EXPECT_EQ(CreateVrmlNode(pool, 20), nullptr);
    EXPECT_EQ(CreateVrmlNode(pool, kVrmlTransform)->matrix[15], 1.0);
    VrmlNode* copy = CreateVrmlNode(pool, kVrmlBox);
    EXPECT_EQ(CopyVrmlFieldValues(pool, copy, CreateVrmlNode(pool, kVrmlImageTexture), 16), 1);
    EXPECT_EQ(CopyVrmlFieldValues(pool, copy, rgba, kVrmlColorRgba), 0);
}

TEST(VrmlTokens, SeparatorsCommentsAndCommas) {
    // The literal is split after each \xff because a hex escape takes in all hex digits that
    // follow, and e and f are such digits. A leading 0xFF byte is skipped, while one inside a word
    // stays part of it.
    const std::string text =
        "a, b\t\r\nc,d # comment c\n\xff"
        "e\xff"
        "f";
    EXPECT_EQ(Tokens(text), (std::vector<std::string>{"a,", "b", "c,d",
                                                      "e\xff"
                                                      "f"}));
    EXPECT_TRUE(Tokens("   # only a comment").empty());
    EXPECT_TRUE(Tokens("").empty());
}

// The 89 characters beyond the limit are dropped and do not start a token of their own.
TEST(VrmlTokens, LongTokensKeepTheirFirst511Characters) {
    const std::string text = std::string(600, 'x') + " next";
    const auto tokens = Tokens(text);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0], std::string(511, 'x'));
    EXPECT_EQ(tokens[1], "next");
}

TEST(VrmlText, SpacingPutsBracesOnTheirOwnLines) {
    // A brace or bracket gets a line break on both sides, so } followed by [ leaves an empty line.
    // A comma gets spaces, and # starts a new line.
    EXPECT_EQ(SpaceOutVrmlText("a{b}[c],d#e"), "a\n{\nb\n}\n\n[\nc\n]\n , d\n# e");
    std::string text = "x#y#";
    // The replacement contains the character searched for, so inserted text must not be scanned
    // again.
    ReplaceEveryChar(&text, '#', "##");
    EXPECT_EQ(text, "x##y##");
}

TEST(VrmlParser, EmptyAndCommentOnlyFilesHaveNoNodes) {
    EXPECT_TRUE(Parsed("").root->children.empty());
    EXPECT_TRUE(Parsed("#VRML V2.0 utf8\n# nothing here\n").root->children.empty());
}

TEST(VrmlParser, DefAndUseMakeSeparateCopies) {
    Parsed p("DEF B Box { size 1 2 3 } USE B");
    ASSERT_EQ(p.root->children.size(), 2u);
    EXPECT_NE(p.Child(0), p.Child(1));
    for (VrmlNode* box : p.root->children) {
        EXPECT_EQ(box->kind, kVrmlBox);
        EXPECT_EQ(box->typeName, "Box");
        EXPECT_FLOAT_EQ(box->size[0], 1);
        EXPECT_FLOAT_EQ(box->size[1], 2);
        EXPECT_FLOAT_EQ(box->size[2], 3);
    }
    Parsed latest("DEF S Sphere { radius 1 } DEF S Sphere { radius 5 } USE S USE Nothing");
    // Three children, not four: a USE of an undefined name adds no node.
    ASSERT_EQ(latest.root->children.size(), 3u);
    EXPECT_FLOAT_EQ(latest.Child(2)->radius, 5);
}

TEST(VrmlParser, UseCopiesChildrenDeeply) {
    Parsed p("DEF G Group { children [ Shape { geometry Box { size 4 4 4 } } ] } USE G");
    ASSERT_EQ(p.root->children.size(), 2u);
    VrmlNode* copy = p.Child(1);
    ASSERT_EQ(copy->children.size(), 1u);
    // Copying the child pointers alone would make both groups share one Shape.
    EXPECT_NE(copy->children[0], p.Child(0)->children[0]);
    ASSERT_EQ(copy->children[0]->children.size(), 1u);
    EXPECT_FLOAT_EQ(copy->children[0]->children[0]->size[0], 4);
}

TEST(VrmlParser, FieldValueForms) {
    Parsed p(
        "Transform { scale 2 }\n"
        "IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 2, 3, 0, -1 ] colorPerVertex FALSE }\n"
        "IndexedFaceSet { coordIndex [ 0 1 2 3 -1 -7 ] colorPerVertex false texCoordIndex [ 1 ] }\n"
        "Coordinate { point 1 2 3 ] }\n"
        "ImageTexture { url [ \"tex.png\" \"alt.png\" ] }\n"
        "Transform { rotation 0 0 2 1.5708 translation 1 2 3 }\n");
    ASSERT_EQ(p.root->children.size(), 6u);
    const VrmlNode* scaled = p.Child(0);
    // One number sets x; y and z keep their default of 1.
    EXPECT_FLOAT_EQ(scaled->scale[0], 2);
    EXPECT_FLOAT_EQ(scaled->scale[1], 1);
    EXPECT_FLOAT_EQ(scaled->scale[2], 1);
    EXPECT_EQ(p.Child(1)->coordIndex, (std::vector<int>{0, 1, 2, 2, 3, 0}));
    EXPECT_FALSE(p.Child(1)->colorPerVertex);
    // Just -1 is dropped as an end marker. Another negative index such as -7 stays in the list,
    // and the scene import refuses it later.
    EXPECT_EQ(p.Child(2)->coordIndex, (std::vector<int>{0, 1, 2, 3, -7}));
    EXPECT_FALSE(p.Child(2)->colorPerVertex);
    EXPECT_EQ(p.Child(2)->texCoordIndex, std::vector<int>{1});
    // Without the opening bracket the first number is taken for it.
    EXPECT_EQ(p.Child(3)->point, (std::vector<float>{2, 3}));
    EXPECT_EQ(p.Child(4)->url, "tex.png");
    const VrmlNode* rotated = p.Child(5);
    // With a unit axis along z this element would be 1; the axis length of 2 enters squared.
    EXPECT_NEAR(rotated->matrix[10], 4.0, 1e-9);  // the axis is not normalised
    EXPECT_NEAR(rotated->matrix[15], 1.0, 1e-12);
    EXPECT_FLOAT_EQ(rotated->translation[2], 3);
}

TEST(VrmlParser, ColorPerVertexWithoutAFlagSwallowsTokens) {
    // The search runs on over the closing brace up to the next flag.
    Parsed p("IndexedFaceSet { colorPerVertex } Box { } TRUE Sphere { }");
    ASSERT_EQ(p.root->children.size(), 1u);
    EXPECT_TRUE(p.Child(0)->colorPerVertex);
    // The search consumed the closing braces as well, so the face set is still open and takes the
    // Sphere as its child.
    ASSERT_EQ(p.Child(0)->children.size(), 1u);
    EXPECT_EQ(p.Child(0)->children[0]->typeName, "Sphere");
}

// Spacing moves the brace to a line of its own, where it no longer belongs to the comment. The
// brace meant to close the Group then ends that extra level, and Sphere lands inside the Group.
TEST(VrmlParser, BraceInACommentOpensALevel) {
    Parsed p("Group { # note {\n Box { } } Sphere { }");
    ASSERT_EQ(p.root->children.size(), 1u);
    ASSERT_EQ(p.Child(0)->children.size(), 2u);
    EXPECT_EQ(p.Child(0)->children[1]->typeName, "Sphere");
}

TEST(VrmlParser, KnownNodesInsideUnknownOnesAttachToTheNearestKnownNode) {
    Parsed p("Billboard { children [ Transform { translation 1 0 0 } ] } Viewpoint { }");
    ASSERT_EQ(p.root->children.size(), 1u);
    EXPECT_EQ(p.Child(0)->typeName, "Transform");
    Parsed inner("Shape { geometry IndexedFaceSet { color Color { color [ 1 0 0 ] } } }");
    const VrmlNode* faces = inner.Child(0)->children.at(0);
    EXPECT_TRUE(faces->color.empty());
    ASSERT_EQ(faces->children.size(), 1u);
    EXPECT_EQ(faces->children[0]->color, (std::vector<float>{1, 0, 0}));
}

// A declaration adds no node to the root; its body is copied where the name is used.
TEST(VrmlParser, ProtoBodiesAreCopiedForEachInstance) {
    Parsed p(
        "PROTO Thing [ field SFFloat r 1 ] { Shape { geometry Sphere { radius 3 } } }\n"
        "Thing { } Thing { }\n");
    ASSERT_EQ(p.root->children.size(), 2u);
    for (VrmlNode* instance : p.root->children) {
        EXPECT_EQ(instance->kind, kVrmlProto);
        ASSERT_EQ(instance->children.size(), 1u);
        EXPECT_EQ(instance->children[0]->typeName, "Shape");
    }
    EXPECT_NE(p.Child(0)->children[0], p.Child(1)->children[0]);

    // A later PROTO of the same name replaces the earlier one from there on.
    Parsed redefined("PROTO T [ ] { Box { } } T { } PROTO T [ ] { Cone { } } T { }\n");
    ASSERT_EQ(redefined.root->children.size(), 2u);
    EXPECT_EQ(redefined.Child(0)->children.at(0)->typeName, "Box");
    EXPECT_EQ(redefined.Child(1)->children.at(0)->typeName, "Cone");
}

TEST(VrmlParser, TextEndingInsideANodeKeepsWhatWasBuilt) {
    Parsed p("Group { children [ Box { size 1 1 1 ");
    ASSERT_EQ(p.root->children.size(), 1u);
    ASSERT_EQ(p.Child(0)->children.size(), 1u);
    EXPECT_FALSE(p.parser.Failed());
}

// Missing closing braces are no failure in themselves, as the 50 open levels show, so the refusal
// comes from the depth.
TEST(VrmlParser, DeepNestingIsRefused) {
    std::string text;
    for (int i = 0; i < VrmlParser::kMaxNesting + 10; ++i) text += "Group { ";
    EXPECT_TRUE(Parsed(text).parser.Failed());
    std::string fine;
    for (int i = 0; i < 50; ++i) fine += "Group { ";
    EXPECT_FALSE(Parsed(fine).parser.Failed());
}

TEST(VrmlParser, TypeNamesWithoutABraceUseNoNodes) {
    // More stray type names than the node budget holds: none of them is a node.
    std::string text;
    // A type name becomes a node when its opening brace follows. If a bare name took a pool entry,
    // the pool would be used up before the Shape is reached.
    for (std::size_t i = 0; i < VrmlNodePool::kMaxNodes + 10; ++i) text += "Box\n";
    text += "Shape { geometry Box { } }";
    Parsed p(text);
    EXPECT_FALSE(p.parser.Failed());
    ASSERT_EQ(p.root->children.size(), 1u);
    EXPECT_EQ(p.Child(0)->typeName, "Shape");
}

TEST(VrmlParser, DoublingUseChainsRunOutOfBudget) {
    // Each level holds two copies of the one before: 2^40 nodes if unbounded.
    std::string text = "DEF A0 Group { children [ Box { } ] }\n";
    // A0 has 2 nodes, A1 has 1 + 2 x 2 = 5 and A2 has 1 + 2 x 5 = 11, so the size roughly doubles
    // with each level.
    for (int i = 1; i <= 40; ++i)
        text += "DEF A" + std::to_string(i) + " Group { children [ USE A" + std::to_string(i - 1) +
                " USE A" + std::to_string(i - 1) + " ] }\n";
    Parsed p(text);
    EXPECT_TRUE(p.parser.Failed());
    EXPECT_LE(p.pool.NodeCount(), VrmlNodePool::kMaxNodes);
}

}  // namespace
}  // namespace jovmesh::io
