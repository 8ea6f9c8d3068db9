// The printer grid of a job's layer images and the bounds of their decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "JobLayerImages.h"
#include "jovcompressor/JovCompressor.h"

namespace {

using JovFormatting::LayerGrid;

// One expected row of the grid table. Width and stride count bytes, one per pixel; the stride is 2
// above the width for all models here but the Arvo120 vR.
struct GridCase {
    const char* model;
    const char* qualityWord;
    int width, rows, stride;
    bool t85;
};

class JobLayerGrid : public ::testing::TestWithParam<GridCase> {};

// Two of the models double their rows at "1200" (3024 to 6048, 3552 to 7104), while the Arvo120 vR
// keeps 1080 for both of its words.
TEST_P(JobLayerGrid, FollowsTheModelAndItsPasses) {
    const GridCase& c = GetParam();
    LayerGrid grid;
    ASSERT_TRUE(JovFormatting::GridForModel(c.model, c.qualityWord, false, grid));
    EXPECT_EQ(c.width, grid.width);
    EXPECT_EQ(c.rows, grid.rows);
    EXPECT_EQ(c.stride, grid.stride);
    EXPECT_EQ(c.t85, grid.t85);
}

INSTANTIATE_TEST_SUITE_P(Models, JobLayerGrid,
                         ::testing::Values(GridCase{"Arvo120 vR", "0", 1920, 1080, 1920, true},
                                           GridCase{"Arvo120 vR", "1200", 1920, 1080, 1920, true},
                                           GridCase{"Zerin Ultrafine", "normal", 1280, 800, 1282,
                                                    true},
                                           GridCase{"Zerin 1.0A", "600", 3024, 3024, 3026, false},
                                           GridCase{"Zerin 1.0A", "1200", 3024, 6048, 3026, false},
                                           GridCase{"Arvo150 vR", "600", 3552, 3552, 3554, true},
                                           GridCase{"Arvo150 vR", "1200", 3552, 7104, 3554, true}),
                         [](const auto& info) {
                             // Test names must be unique and hold only letters, digits and
                             // underscores, so the quality word is joined on: a model appears
                             // twice. "Zerin 1.0A" with "600" becomes Zerin_1_0A_600.
                             std::string name =
                                 std::string(info.param.model) + "_" + info.param.qualityWord;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name;
                         });

// "Zerin 1.0" lacks only the last letter of a model that has a grid, so a match by prefix would
// fail here.
TEST(JobLayerGrid, AModelWithoutImagesHasNoGrid) {
    LayerGrid grid;
    EXPECT_FALSE(JovFormatting::GridForModel("Zerin 1.0", "600", false, grid));
    EXPECT_FALSE(JovFormatting::GridForModel("", "", false, grid));
}

// Four rows of 8 pixels (16 bits of which: 8 pixel bytes, no extra bytes).
std::vector<unsigned char> Encoded(int rows, bool t85) {
    // The encoders are passed no input length, so the width in bits (64, or 8 bytes) and the row
    // count must agree with the bytes appended below.
    std::string image = "P4\n64 " + std::to_string(rows) + ".";
    // The last byte of each row is 0, 10, 20 or 30, so a row put in the wrong place shows.
    for (int r = 0; r < rows; ++r) image += std::string(7, '\xff') + char(r * 10);
    unsigned size = 0;
    unsigned char* data =
        t85 ? encode_jbig85(reinterpret_cast<const unsigned char*>(image.data()), &size)
            : encode_jbig(reinterpret_cast<const unsigned char*>(image.data()), &size);
    // Copied out first, because the encoder's buffer is gone after free_memory.
    std::vector<unsigned char> out(data, data + size);
    free_memory(data);
    return out;
}

TEST(JobLayerDecode, PlacesTheRowsAndRefusesWhatDoesNotFit) {
    for (const bool t85 : {false, true}) {
        const LayerGrid grid{8, 10, 8, t85, false};
        const std::vector<unsigned char> data = Encoded(4, t85);
        const std::vector<unsigned char> pixels = JovFormatting::DecodeLayer(grid, data, 3, 6);
        // The result spans the whole grid, 8 by 10, and not just rows 3 to 6.
        ASSERT_EQ(80u, pixels.size()) << t85;
        EXPECT_EQ(0, pixels[2 * 8 + 7]);    // above the rows: no light
        EXPECT_EQ(255, pixels[3 * 8 + 7]);  // row 0 of the data: 0 is full light
        // Grid row 6 is row 3 of the data, whose last byte is 30; decoding inverts it to 225.
        EXPECT_EQ(255 - 30, pixels[6 * 8 + 7]);
        EXPECT_EQ(0, pixels[4 * 8 + 0]);
        // Rows that are not the data's, a range beyond the grid, other
        // bytes: nothing.
        EXPECT_TRUE(JovFormatting::DecodeLayer(grid, data, 3, 7).empty()) << t85;
        // Four rows, as in the data, but the grid's last row is 9.
        EXPECT_TRUE(JovFormatting::DecodeLayer(grid, data, 7, 10).empty()) << t85;
        EXPECT_TRUE(JovFormatting::DecodeLayer(grid, {1, 2, 3, 4, 5}, 3, 6).empty()) << t85;
        // A stride of 16 bytes asks for 128 bits a row, against the data's 64.
        const LayerGrid wider{16, 10, 16, t85, false};
        EXPECT_TRUE(JovFormatting::DecodeLayer(wider, data, 3, 6).empty()) << t85;
        // Image headers the decoders would size their memory by (jbigkit
        // aborts when that fails): refused before they see them.
        struct Damage {
            std::size_t at;
            // Numbers are big-endian: {0, 0, 0, 72} is a width of 72 bits, one byte more than the
            // grid's row.
            std::vector<unsigned char> bytes;
        } const damages[] = {
            {4, {0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x00}},  // width and height
            {8, {0xFF, 0xFF, 0xFF, 0x00}},                          // height
            {4, {0, 0, 0, 72}},                                     // width
            {2, {2}},                                               // planes
            {1, {3}},                                               // resolution layers
            {12, {0, 0, 0, 0}},                                     // stripe height
        };
        for (const Damage& d : damages) {
            // A fresh copy each time, so that only one damage is tested at once.
            std::vector<unsigned char> bad = data;
            std::copy(d.bytes.begin(), d.bytes.end(), bad.begin() + long(d.at));
            EXPECT_TRUE(JovFormatting::DecodeLayer(grid, bad, 3, 6).empty()) << t85 << " " << d.at;
        }
        // The first 20 bytes are the image header alone, with no coded rows after it.
        EXPECT_TRUE(
            JovFormatting::DecodeLayer(grid, {data.begin(), data.begin() + 20}, 3, 6).empty());
    }
}

}  // namespace
