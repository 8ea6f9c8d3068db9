// Truncated and mutated fixtures never crash a reader: each gives a clean
// "nothing" or a well-formed soup.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include "IoTestSupport.h"
#include "io/MeshImport.h"
#include "testing/MeshFixtures.h"

namespace jovmesh::io {
namespace {

using testing::TempFolder;

// A failed read must leave the arrays empty, and a successful one must have at least one triangle.
// Corners are required; the other arrays are either absent or complete, with 9 colour values, 6
// texture values or 1 material per triangle. The ASSERT macros return from this function alone, so
// the fuzz loop goes on after a failure, and what names the case.
void ExpectWellFormed(bool ok, const ImportedSoup& soup, const std::string& what) {
    const std::size_t n = soup.TriangleCount();
    if (!ok) {
        ASSERT_TRUE(soup.corners.empty() && soup.colors.empty() && soup.texcoords.empty() &&
                    soup.materials.empty() && soup.colorBytes.empty())
            << what;
        return;
    }
    ASSERT_GT(n, 0u) << what;
    ASSERT_EQ(soup.corners.size(), 9 * n) << what;
    ASSERT_TRUE(soup.colors.empty() || soup.colors.size() == 9 * n) << what;
    ASSERT_TRUE(soup.texcoords.empty() || soup.texcoords.size() == 6 * n) << what;
    ASSERT_TRUE(soup.materials.empty() || soup.materials.size() == n) << what;
    ASSERT_TRUE(soup.colorBytes.empty() || soup.colorBytes.size() == 9 * n) << what;
}

struct Fixture {
    const char* name;
    std::string bytes;
};

// Builds one sample per reader, with STL in both its binary and its text form. The samples mix
// many kinds of statement, such as DEF and USE, a PROTO, colours per face and several forms of OBJ
// face, so that damage can land in any of them. They must be readable as they stand, because the
// test checks that first.
std::vector<Fixture> Fixtures() {
    const auto box = jov::testing::Box(0, 0, 0, 2, 3, 4);
    std::string ascii = "solid box\n";
    for (std::size_t t = 0; t < box.TriangleCount(); ++t) {
        ascii += " facet normal 0 0 0\n  outer loop\n";
        for (int c = 0; c < 3; ++c) {
            ascii += "   vertex";
            // Corner c of triangle t starts at 9 * t + 3 * c: the y of corner 1 in triangle 2 is
            // at 18 + 3 + 1 = 22.
            for (int k = 0; k < 3; ++k)
                ascii += " " + std::to_string(box.corners[9 * t + 3 * c + k]);
            ascii += "\n";
        }
        ascii += "  endloop\n endfacet\n";
    }
    ascii += "endsolid box\n";
    return {
        {"binary.stl", testing::BinaryStl(box.corners)},
        {"ascii.stl", ascii},
        {"mesh.obj",
         "# cube part\nv 0 0 0 1 0 0\nv 1 0 0\nv 1 1 0 0.5\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\n"
         "usemtl a\nf 1/1 2/2 3/3\nf 1/1/1 3/3/1 4//1\nf 1 2 3 4\r\nusemtl b\nf 4 3 2\n"
         "v 2 0 0\nv 3 1 0\nv 1 2 0\nf 2 5 6 7 4 1\n"},
        {"scene.wrl",
         "#VRML V2.0 utf8\nDEF T Transform { translation 1 2 3 rotation 0 1 0 0.5 scale 2 1 1\n"
         " children [ Shape { appearance Appearance { material Material { diffuseColor 1 0 0 }\n"
         " texture ImageTexture { url \"a.png\" } }\n geometry IndexedFaceSet {\n"
         " coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
         " coordIndex [ 0 1 2 -1 0 2 3 -1 ] texCoord TextureCoordinate { point [ 0 0 1 0 1 1 ] }\n"
         " color Color { color [ 1 0 0 0 1 0 ] } colorIndex [ 0 1 ] colorPerVertex FALSE } }\n"
         " Shape { geometry Cone { height 3 } } ] }\nUSE T\n"
         "PROTO P [ ] { Shape { geometry Box { size 1 2 3 } } } P { }\n"},
        {"scene.x3d",
         "<?xml version='1.0'?><X3D><Scene><Transform DEF='T' translation='1 0 0'><Shape>"
         "<Appearance><Material diffuseColor='0 1 0'/></Appearance><IndexedFaceSet "
         "coordIndex='0 1 2 -1 0 2 3 -1' colorPerVertex='false'><Coordinate point='0 0 0 1 0 0 1 1 "
         "0 0 1 0'/><ColorRGBA color='1 0 0 1 0 0 1 1'/></IndexedFaceSet></Shape></Transform>"
         "<Group><Transform USE='T'/></Group><Shape><Cylinder radius='2'/></Shape></Scene></X3D>"},
    };
}

TEST(ReaderFuzz, TruncatedAndMutatedFilesFailCleanly) {
    TempFolder folder;
    // The seed is fixed, so a failing round can be run again. The generator runs on from one
    // fixture to the next, so adding or moving a fixture changes the damage done to those after
    // it.
    std::mt19937 random(20261215);
    for (const Fixture& fixture : Fixtures()) {
        const std::string path = folder.Path() + "/" + fixture.name;
        ImportedSoup soup;
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // file before the import opens it. The writes below rely on the same thing.
        std::ofstream(path, std::ios::binary) << fixture.bytes;
        ASSERT_TRUE(ImportMeshFile(path, &soup, nullptr)) << fixture.name << " itself must read";

        const std::size_t size = fixture.bytes.size();
        // Keeps the number of cuts below 300 per fixture: 1500 bytes are cut every 10 bytes, and
        // short fixtures at every length. The lower bound of 1 keeps the loop from standing still
        // when size / 150 is 0.
        const std::size_t step = std::max<std::size_t>(1, size / 150);
        // Starts with an empty file and stops short of the full length, which was read above. A
        // cut may still leave a readable mesh, so the flag is passed on and not expected to be
        // false.
        for (std::size_t length = 0; length < size; length += step) {
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                << fixture.bytes.substr(0, length);
            const bool ok = ImportMeshFile(path, &soup, nullptr);
            ExpectWellFormed(ok, soup,
                             std::string(fixture.name) + " cut at " + std::to_string(length));
        }
        for (int round = 0; round < 300; ++round) {
            // Each round starts from the intact fixture, so damage does not build up beyond the 1
            // to 8 changes drawn here.
            std::string bytes = fixture.bytes;
            const int changes = 1 + static_cast<int>(random() % 8);
            for (int c = 0; c < changes; ++c) {
                // Needs a non-empty string, since the remainder by 0 is undefined; the refill at
                // the end of the loop sees to that.
                const std::size_t at = random() % bytes.size();
                switch (random() % 4) {
                    case 0:
                        bytes[at] = static_cast<char>(random() % 256);
                        break;
                    case 1:
                        // Removes 1 to 16 bytes; erase stops at the end of the string when fewer
                        // are left.
                        bytes.erase(at, 1 + random() % 16);
                        break;
                    case 2:
                        // Repeats a piece of 1 to 32 bytes from elsewhere in the file. substr
                        // returns a copy, so inserting into the same string does not disturb the
                        // source.
                        bytes.insert(at, bytes.substr(random() % bytes.size(), 1 + random() % 32));
                        break;
                    default:
                        // Puts in one of 15 characters that carry meaning in the text formats,
                        // such as brackets, separators, digits, a quote or a line break. The count
                        // leaves out the literal's closing null.
                        bytes[at] = "{}[]-/ 0129#,\"\n"[random() % 15];
                        break;
                }
                // An erase can take the last bytes, and the next change would then have no
                // position to choose.
                if (bytes.empty()) bytes = "x";
            }
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
            const bool ok = ImportMeshFile(path, &soup, nullptr);
            ExpectWellFormed(ok, soup,
                             std::string(fixture.name) + " round " + std::to_string(round));
        }
    }
}

}  // namespace
}  // namespace jovmesh::io
