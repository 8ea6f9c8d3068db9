/*
 * Compares the library's T.82 and T.85 encoders with reference encoders, byte for byte, and
 * decodes each result back to the raster it came from. An ImageCase is turned into raster rows,
 * the rows get a PBM header in front, and that image goes to both encoders, while the references
 * take the bare rows. Fixed cases, seeded random images and one hand-picked raster share this
 * path. The last test feeds bad headers and null pointers instead and expects a null result with a
 * zeroed size.
 */
#include "jovcompressor/JovCompressor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "JbigDecoders.h"
#include "JbigReference.h"
#include "LibraryEncoded.h"

namespace {

// Background is a raster byte of 255: eight set pixels.
enum class Fill { Background, Exposed, Noise, Sparse, Stripes, OneDot, Disc, Checker };

// One image to generate. widthBits has to be a multiple of 8, since the row length is widthBits /
// 8 with no rounding up, and neither dimension may be 0 for OneDot, which writes into the middle
// byte.
struct ImageCase {
    const char* name;
    unsigned long widthBits, rows;
    Fill fill;
    char terminator = '.';
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of dumping
// the struct's bytes.
void PrintTo(const ImageCase& c, std::ostream* os) {
    *os << c.name;
}

// Builds the raster without a header. The generator is seeded on each call and mt19937's sequence
// is fixed by the standard, so a case yields the same bytes on every run.
std::vector<unsigned char> Rows(const ImageCase& c, unsigned seed = 42) {
    const std::size_t stride = c.widthBits / 8;
    std::vector<unsigned char> rows(stride * c.rows, 0xFF);
    std::mt19937 random(seed);
    const double cx = stride / 2.0, cy = c.rows / 2.0;
    const double radius = std::min(cx, cy) * 0.8;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // x counts bytes, not pixels, so the patterns below are laid out in units of eight pixels
        // across and one row down.
        const std::size_t x = i % stride, y = i / stride;
        switch (c.fill) {
            case Fill::Background:
            case Fill::OneDot:
                break;
            case Fill::Exposed:
                rows[i] = 0x00;
                break;
            case Fill::Noise:
                rows[i] = static_cast<unsigned char>(random());
                break;
            case Fill::Sparse:
                // The first draw picks about one byte in 97 and a second draw gives its value;
                // swapping or adding draws changes every later byte.
                if (random() % 97 == 0) rows[i] = static_cast<unsigned char>(random());
                break;
            case Fill::Stripes:
                rows[i] = (y / 3) % 2 ? 0x0F : 0xFF;
                break;
            case Fill::Checker:
                // Blocks are 5 bytes wide and 7 rows high: x=5, y=0 gives 1 and 0x00, while x=5,
                // y=7 gives 2 and 0xFF.
                rows[i] = ((x / 5 + y / 7) % 2) ? 0x00 : 0xFF;
                break;
            case Fill::Disc: {
                // A lit disc with an antialiased edge, as a layer's raster
                // holds it: grey values on a background of 255.
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
                // d is the signed distance from the rim. At d=0 the byte is 127, just below d=1 it
                // is 253, and from 1 on the background stays. Taking d < -1 first keeps the value
                // cast below from being negative.
                if (d < -1)
                    rows[i] = 0;
                else if (d < 1)
                    rows[i] = static_cast<unsigned char>(127 * (d + 1));
                break;
            }
        }
    }
    // Clears the lowest bit of the middle byte. With 3-byte rows and 129 rows that is index 193,
    // which is row 64, byte 1.
    if (c.fill == Fill::OneDot) rows[rows.size() / 2] = 0xFE;
    return rows;
}

// Puts the header in front of the rows, for example "P4", a line feed, "8 1." and then the raster.
// Exactly one terminator byte separates the row count from the first raster byte.
std::vector<unsigned char> Image(const ImageCase& c, const std::vector<unsigned char>& rows) {
    const std::string header =
        "P4\n" + std::to_string(c.widthBits) + " " + std::to_string(c.rows) + c.terminator;
    std::vector<unsigned char> image(header.begin(), header.end());
    image.insert(image.end(), rows.begin(), rows.end());
    return image;
}

// Both encoders: jbigkit's bytes, and jbigkit's decoders give the rows back.
void ExpectJbigkitBytes(const ImageCase& c, const std::vector<unsigned char>& rows,
                        const std::string& what) {
    const std::vector<unsigned char> image = Image(c, rows);
    const std::vector<unsigned char> t82 = Encoded(false, image);
    // Comparing inside EXPECT_TRUE makes a mismatch report the label rather than the contents of
    // two long vectors.
    EXPECT_TRUE(t82 == ReferenceT82(rows.data(), c.widthBits, c.rows)) << what << " T.82";
    const auto a = DecodeT82(t82.data(), unsigned(t82.size()));
    // Guards the dereferences below. A fatal failure returns from this helper only, so the T.85
    // half is skipped but the calling test carries on.
    ASSERT_TRUE(a) << what;
    EXPECT_EQ(c.widthBits, a->widthBits) << what;
    EXPECT_EQ(c.rows, a->rows) << what;
    EXPECT_TRUE(a->bits == rows) << what;

    const std::vector<unsigned char> t85 = Encoded(true, image);
    EXPECT_TRUE(t85 == ReferenceT85(rows.data(), c.widthBits, c.rows)) << what << " T.85";
    // The T.85 decoder is handed the width, so only the row count is compared afterwards.
    const auto b = DecodeT85(t85.data(), unsigned(t85.size()), c.widthBits);
    ASSERT_TRUE(b) << what;
    EXPECT_EQ(c.rows, b->rows) << what;
    EXPECT_TRUE(b->bits == rows) << what;
}

class SameAsJbigkit : public ::testing::TestWithParam<ImageCase> {};

TEST_P(SameAsJbigkit, BothEncodersWriteItsBytesAndDecodeBitForBit) {
    const ImageCase& c = GetParam();
    ExpectJbigkitBytes(c, Rows(c), c.name);
}

// Row lengths of 1, 3, 8, 13, 1282, 1920 and 3026 bytes (whole 64-bit words
// and not); row counts around the 128-line stripes; the header's limits.
INSTANTIATE_TEST_SUITE_P(
    Images, SameAsJbigkit,
    ::testing::Values(ImageCase{"OnePixelRow", 8, 1, Fill::OneDot},
                      ImageCase{"OneDotOddWidth", 24, 129, Fill::OneDot},
                      ImageCase{"OneDotWideRows", 24208, 130, Fill::OneDot, '\n'},
                      ImageCase{"Background", 10256, 40, Fill::Background},
                      ImageCase{"BackgroundWordRows", 15360, 257, Fill::Background},
                      ImageCase{"Exposed", 10256, 40, Fill::Exposed},
                      ImageCase{"ExposedNarrow", 8, 300, Fill::Exposed},
                      ImageCase{"Noise", 1024, 300, Fill::Noise},
                      ImageCase{"NoiseOddWidth", 104, 128, Fill::Noise},
                      ImageCase{"NoiseOneByte", 8, 77, Fill::Noise},
                      ImageCase{"Sparse", 10256, 200, Fill::Sparse},
                      ImageCase{"Stripes", 15360, 1080, Fill::Stripes},
                      ImageCase{"StripesOddWidth", 104, 255, Fill::Stripes},
                      ImageCase{"Checker", 15360, 130, Fill::Checker},
                      ImageCase{"CheckerOddWidth", 10256, 129, Fill::Checker},
                      ImageCase{"DiscWordRows", 15360, 400, Fill::Disc},
                      ImageCase{"DiscOddWidth", 24208, 300, Fill::Disc},
                      ImageCase{"WidestRows", 1048576, 3, Fill::Sparse},
                      ImageCase{"MostRows", 8, 1048576, Fill::OneDot}),
    [](const auto& info) { return std::string(info.param.name); });

// Many small images of every density: the ends of the PSCD (carries, 0xFF
// runs, trailing 0x00 bytes) come out in all their forms.
TEST(SameAsJbigkit, SmallRandomImagesOfEveryDensity) {
    std::mt19937 random(7);
    for (int n = 0; n < 300; ++n) {
        // Widths run from 8 to 192 bits and rows from 1 to 300. Braced initialisers are evaluated
        // left to right, so the width is always drawn before the row count.
        const ImageCase c{"small", 8ul * (1 + random() % 24), 1 + random() % 300, Fill::Background};
        std::vector<unsigned char> rows = Rows(c);
        const unsigned density = random() % 9;  // 1 in 2^density bytes changed
        const bool repeat = random() % 2;       // rows that repeat the one above
        const std::size_t stride = c.widthBits / 8;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Density 0 gives mask 0, so every byte is redrawn; density 3 gives mask 7, about one
            // byte in 8.
            if ((random() & ((1u << density) - 1)) == 0)
                rows[i] = static_cast<unsigned char>(random());
            // The chance is taken per byte, so longer rows repeat more often. i >= stride keeps
            // the first row out, as it has none above it.
            if (repeat && i >= stride && random() % 4 == 0) {
                // Overwrites the whole row, including bytes already changed in it, then moves i to
                // the row's last byte. With stride 4 and i=9, bytes 4 to 7 are copied to 8 to 11,
                // i becomes 11 and the loop resumes at 12.
                std::memcpy(&rows[i - i % stride], &rows[i - i % stride - stride], stride);
                i += stride - 1 - i % stride;
            }
        }
        ExpectJbigkitBytes(c, rows, "image " + std::to_string(n));
        // Stops at the first bad image, including after a fatal failure inside the helper. The
        // fixed seed makes the reported number lead to the same image again.
        if (HasFailure()) return;
    }
}

// Three bytes on a background whose last stripe's PSCD ends in 0x00: T.82
// drops it, T.85 keeps it.
TEST(SameAsJbigkit, OnlyT82DropsTheZeroThatEndsAStripe) {
    const ImageCase c{"zero", 128, 269, Fill::Background};
    std::vector<unsigned char> rows = Rows(c);
    // Rows are 16 bytes long, so the three bytes fall in rows 208, 6 and 3. The last 128-line
    // stripe, rows 256 to 268, is left as plain background.
    rows[3333] = 5;
    rows[109] = 41;
    rows[50] = 207;
    // Checks the premise on the references alone: if their sizes stop differing by exactly one
    // byte, the raster no longer exercises this case and the test fails here.
    ASSERT_EQ(ReferenceT82(rows.data(), c.widthBits, c.rows).size() + 1,
              ReferenceT85(rows.data(), c.widthBits, c.rows).size());
    ExpectJbigkitBytes(c, rows, c.name);
}

TEST(JovCompressor, MalformedHeadersGiveNullAndZero) {
    // Covers a wrong magic, zero, negative, overlong and non-multiple-of-8 numbers, a missing row
    // count, too many rows, a wrong or absent terminator, and a space where the line feed after
    // the magic belongs.
    const char* cases[] = {"P5\n8 1.\xFF",   "P4\n0 1.\xFF",  "P4\n12 1.\xFF", "P4\n8 0.\xFF",
                           "P4\n8 1x\xFF",   "P4\n-8 1.\xFF", "P4\n8.\xFF",    "P4\n99999999999 1.",
                           "P4\n8 2000000.", "P4\n8 1",       "P4 8 1"};
    for (const char* text : cases) {
        // Padded so a faulty parser cannot read past the buffer.
        std::vector<unsigned char> image(128, 0);
        std::memcpy(image.data(), text, std::strlen(text));
        for (auto encode : {&encode_jbig, &encode_jbig85}) {
            // Starts non-zero so that the check for 0 proves the encoder wrote it.
            unsigned int size = 77;
            EXPECT_EQ(nullptr, encode(image.data(), &size)) << text;
            EXPECT_EQ(0u, size) << text;
        }
    }
    unsigned int size = 5;
    EXPECT_EQ(nullptr, encode_jbig(nullptr, &size));
    EXPECT_EQ(0u, size);
    // The header is well formed here, so the null result comes from the missing size pointer.
    const unsigned char ok[] = "P4\n8 1.\xFF";
    EXPECT_EQ(nullptr, encode_jbig85(ok, nullptr));
    free_memory(nullptr);
}

}  // namespace
