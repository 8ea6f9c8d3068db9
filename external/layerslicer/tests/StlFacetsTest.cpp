/*
 * Feeds the binary STL reader images built in memory and written to a temporary folder, where the
 * announced facet count and the facets really present can differ. Good files must give their
 * corners in file order, and refused ones must leave an empty list and a message.
 */
#include "StlFacets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "testing/TempFolder.h"

namespace {

using layerslicer::Facet;

std::string StlImage(std::uint32_t announced, std::uint32_t written, std::size_t extra = 0) {
    std::string bytes(80, 'h');
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((announced >> (8 * i)) & 0xFF));
    for (std::uint32_t f = 0; f < written; ++f) {
        std::string facet(50, '\0');
        for (int k = 0; k < 9; ++k) {
            // Numbers the floats through the whole file, so a value tells its place: facet 1,
            // float 8 holds 1 * 9 + 8 = 17.
            const float v = static_cast<float>(f * 9 + k);
            std::memcpy(&facet[12 + 4 * k], &v, 4);
        }
        bytes += facet;
    }
    bytes.append(extra, 'x');
    return bytes;
}

TEST(StlFacets, ReadsCornersInFileOrder) {
    jov::testing::TempFolder folder("layerslicer");
    // The seven bytes after the last facet must be ignored.
    const std::string path = folder.Write("two.stl", StlImage(2, 2, 7));
    std::vector<Facet> facets;
    std::string error;
    ASSERT_TRUE(layerslicer::ReadBinaryStl(path, facets, error)) << error;
    ASSERT_EQ(facets.size(), 2u);
    EXPECT_EQ(facets[0][0], 0.0f);
    EXPECT_EQ(facets[1][8], 17.0f);
}

TEST(StlFacets, RefusesTruncatedShortAndMissingFiles) {
    jov::testing::TempFolder folder("layerslicer");
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"one facet short", folder.Write("short.stl", StlImage(3, 2))},
        {"half a facet", folder.Write("half.stl", StlImage(1, 1).substr(0, 84 + 25))},
        {"no count", folder.Write("header.stl", std::string(80, 'h'))},
        {"huge count", folder.Write("huge.stl", StlImage(0xFFFFFFFFu, 1))},
        {"missing", folder.File("missing.stl")},
        {"a folder", folder.Path()},
    };
    for (const Case& c : cases) {
        // The list starts with one facet, so finding it empty proves that a failed read clears it.
        std::vector<Facet> facets{Facet{}};
        std::string error;
        EXPECT_FALSE(layerslicer::ReadBinaryStl(c.path, facets, error)) << c.name;
        EXPECT_TRUE(facets.empty()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

}  // namespace
