#include "jovcompressor/JovCompressor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "JbigDecoders.h"

namespace {

enum class Fill { Background, Exposed, Noise, Stripes, OneDot };

struct ImageCase {
    const char* name;
    unsigned long widthBits, rows;
    Fill fill;
    char terminator;
};

void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<unsigned char> Rows(const ImageCase& c) {
    const std::size_t stride = c.widthBits / 8;
    std::vector<unsigned char> rows(stride * c.rows, 0xFF);
    std::mt19937 random(42);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t y = i / stride;
        switch (c.fill) {
            case Fill::Background:
                break;
            case Fill::Exposed:
                rows[i] = 0x00;
                break;
            case Fill::Noise:
                rows[i] = static_cast<unsigned char>(random());
                break;
            case Fill::Stripes:
                rows[i] = (y / 3) % 2 ? 0x0F : 0xFF;
                break;
            case Fill::OneDot:
                break;
        }
    }
    if (c.fill == Fill::OneDot) rows[rows.size() / 2] = 0xFE;
    return rows;
}

std::vector<unsigned char> Image(const ImageCase& c, const std::vector<unsigned char>& rows) {
    const std::string header =
        "P4\n" + std::to_string(c.widthBits) + " " + std::to_string(c.rows) + c.terminator;
    std::vector<unsigned char> image(header.begin(), header.end());
    image.insert(image.end(), rows.begin(), rows.end());
    return image;
}

class RoundTrip : public ::testing::TestWithParam<ImageCase> {};

TEST_P(RoundTrip, BothEncodersDecodeBitForBitWithJbigkit) {
    const ImageCase& c = GetParam();
    const std::vector<unsigned char> rows = Rows(c);
    const std::vector<unsigned char> image = Image(c, rows);

    unsigned int size = 0;
    unsigned char* t82 = encode_jbig(image.data(), &size);
    ASSERT_NE(nullptr, t82);
    ASSERT_GT(size, 20u);  // at least a BIH
    const auto a = DecodeT82(t82, size);
    free_memory(t82);
    ASSERT_TRUE(a);
    EXPECT_EQ(c.widthBits, a->widthBits);
    EXPECT_EQ(c.rows, a->rows);
    EXPECT_TRUE(a->bits == rows);

    unsigned char* t85 = encode_jbig85(image.data(), &size);
    ASSERT_NE(nullptr, t85);
    const auto b = DecodeT85(t85, size, c.widthBits);
    free_memory(t85);
    ASSERT_TRUE(b);
    EXPECT_EQ(c.rows, b->rows);
    EXPECT_TRUE(b->bits == rows);
}

INSTANTIATE_TEST_SUITE_P(
    Images, RoundTrip,
    ::testing::Values(ImageCase{"OnePixelRow", 8, 1, Fill::OneDot, '.'},
                      ImageCase{"Background", 10256, 40, Fill::Background, '.'},
                      ImageCase{"Exposed", 10256, 40, Fill::Exposed, '.'},
                      ImageCase{"Noise", 1024, 300, Fill::Noise, '.'},
                      ImageCase{"Stripes", 15360, 1080, Fill::Stripes, '.'},
                      ImageCase{"WhiteSpaceTerminator", 24208, 130, Fill::OneDot, '\n'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JovCompressor, MalformedHeadersGiveNullAndZero) {
    const char* cases[] = {"P5\n8 1.\xFF",   "P4\n0 1.\xFF",  "P4\n12 1.\xFF", "P4\n8 0.\xFF",
                           "P4\n8 1x\xFF",   "P4\n-8 1.\xFF", "P4\n8.\xFF",    "P4\n99999999999 1.",
                           "P4\n8 2000000.", "P4\n8 1",       "P4 8 1"};
    for (const char* text : cases) {
        // Padded so a faulty parser cannot read past the buffer.
        std::vector<unsigned char> image(128, 0);
        std::memcpy(image.data(), text, std::strlen(text));
        for (auto encode : {&encode_jbig, &encode_jbig85}) {
            unsigned int size = 77;
            EXPECT_EQ(nullptr, encode(image.data(), &size)) << text;
            EXPECT_EQ(0u, size) << text;
        }
    }
    unsigned int size = 5;
    EXPECT_EQ(nullptr, encode_jbig(nullptr, &size));
    EXPECT_EQ(0u, size);
    const unsigned char ok[] = "P4\n8 1.\xFF";
    EXPECT_EQ(nullptr, encode_jbig85(ok, nullptr));
    free_memory(nullptr);
}

}  // namespace
