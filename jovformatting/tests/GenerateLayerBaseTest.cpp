/*
 * Checks how a layer picture becomes a cropped, compressed layer, from the row scan up to the
 * container write. The scan turns pixels into a raster whose rows hold one byte a pixel (255 for
 * background) plus optional extra bytes, and returns figures on content rows, gaps, exposed pixels
 * and grey bands. The scan tests hold it against fixed numbers, a slow pixel-by-pixel reference
 * and a variant that builds the raster over its own input. The generator tests run whole layers
 * into a recording container, then read back what was written, in one case decoding it and
 * comparing it with the scan's raster.
 */
#include "GenerateLayerBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <functional>
#include <string>

#include "JbigDecoders.h"
#include "LayerFixtures.h"
#include "LayerGenerators.h"
#include "RecordingContainer.h"

using namespace JovFormatting;
using JovFormatting::test::LayerPixels;
using JovFormatting::test::RecordingContainer;

namespace {

// Builds the smallest resin setting the generators here are given: n power rows, all 1, at a layer
// height of 0.05. The count is stored beside the vector and must match its size. n must not be
// negative, since the cast to size_t would turn it into a huge length.
ResinSelection Row(int n) {
    ResinSelection r;
    r.powerRow.assign(std::size_t(n), 1);
    r.powerRowCount = n;
    r.layerHeight = 0.05;
    return r;
}

// Content only in the listed rows (one black pixel at x = 3).
std::vector<unsigned char> RowsWithContent(int width, int rows, std::vector<int> content) {
    return LayerPixels(width, rows, [&](int x, int y) -> unsigned char {
        for (int r : content) {
            // 0 is an exposed black pixel and 255 is background, so each listed row holds exactly
            // one exposed pixel as long as width is above 3.
            if (r == y && x == 3) return 0;
        }
        return 255;
    });
}

}  // namespace

// With 8 pixels and 2 extra bytes a raster row is 10 bytes long; bytes 8 and 9 hold the distance
// to the next content row.
TEST(GenerateLayerBase, ScanMeasuresRowsGapsAndSkipDistances) {
    const std::vector<unsigned char> pixels = RowsWithContent(8, 6, {1, 4});
    LayerRaster raster;
    const LayerRowInfo info =
        GenerateLayerBase::ScanLayerRows(pixels.data(), 8, 6, 2, false, raster);
    EXPECT_EQ(1, info.firstRow);
    EXPECT_EQ(4, info.lastRow);
    EXPECT_EQ(2, info.contentRowCount);
    // A gap counts the blank rows between two content rows: rows 2 and 3 lie between 1 and 4,
    // giving 2. The first content row has none above it to count from, so its entry is 0.
    EXPECT_EQ((std::vector<int>{0, 2}), info.rowGaps);
    EXPECT_EQ(2, info.exposedPixels);
    const int distances[] = {3, 2, 1, 0};
    for (int r = 1; r <= 4; ++r) {
        // The low byte comes first, and the shift binds tighter than the or. Row 1 holds 3, 0
        // because row 4 is three rows down; blank rows 2 and 3 carry a distance too, and the last
        // content row holds 0.
        EXPECT_EQ(distances[r - 1], raster.Row(r)[8] | raster.Row(r)[9] << 8) << r;
    }
    // Row 5 lies below the last content row, so it gets no distance and its first extra byte keeps
    // the blank mark 255.
    EXPECT_EQ(255, raster.Row(5)[8]);
    EXPECT_EQ(0, raster.Row(1)[3]);

    // A single content row: distance 0 and rowGaps {0}.
    const std::vector<unsigned char> one = RowsWithContent(8, 6, {2});
    const LayerRowInfo single =
        GenerateLayerBase::ScanLayerRows(one.data(), 8, 6, 2, false, raster);
    EXPECT_EQ((std::vector<int>{0}), single.rowGaps);
    EXPECT_EQ(0, raster.Row(2)[8] | raster.Row(2)[9] << 8);
}

// A band is sixteen greys wide, the grey shifted right by four. A row adds its number of distinct
// bands less one, but at least 1 if it has content.
TEST(GenerateLayerBase, GreyBandsAndInversion) {
    struct Case {
        std::vector<unsigned char> greys;
        int extraBytes, bandSum;
    };
    // 10, 20 and 40 fall in bands 0, 1 and 2: two bands add 1 and three add 2. 10, 11 and 12 share
    // band 0 and still add 1. Without extra bytes the sum stays 0 whatever the greys.
    const Case cases[] = {{{10, 20}, 2, 1},
                          {{10, 20, 40}, 2, 2},
                          {{10}, 2, 1},
                          {{10, 20, 40}, 0, 0},
                          {{10, 11, 12}, 2, 1}};
    for (const Case& c : cases) {
        const std::vector<unsigned char> pixels = LayerPixels(8, 1, [&](int x, int) {
            // The rest of the row is background, which must not count as a band although 255 >> 4
            // is 15.
            return x < int(c.greys.size()) ? c.greys[std::size_t(x)] : 255;
        });
        LayerRaster raster;
        EXPECT_EQ(c.bandSum,
                  GenerateLayerBase::ScanLayerRows(pixels.data(), 8, 1, c.extraBytes, false, raster)
                      .greyBandSum);
    }
    // Inverted: 0 is background, 255 an exposed pixel of grey 0.
    const std::vector<unsigned char> pixels =
        LayerPixels(8, 1, [](int x, int) -> unsigned char { return x == 2 ? 255 : 0; });
    LayerRaster raster;
    const LayerRowInfo info =
        GenerateLayerBase::ScanLayerRows(pixels.data(), 8, 1, 0, true, raster);
    // Inversion flips each byte before it is judged: 255 ^ 255 gives an exposed 0, and 0 ^ 255
    // gives background 255. The raster therefore has the same polarity with or without inversion.
    EXPECT_EQ(1, info.exposedPixels);
    EXPECT_EQ(0, raster.Row(0)[2]);
    EXPECT_EQ(255, raster.Row(0)[0]);
}

namespace {

// The scan's measure of a row, one pixel at a time.
struct PlainRow {
    std::vector<unsigned char> bytes;
    int exposed = 0;
    // Bit b is set once a pixel of band b is seen, so repeated greys count once and the set bits
    // are the number of distinct bands.
    unsigned bands = 0;
};

// Serves as the slow reference for the scan. It reads four-byte pixels and looks at the first byte
// of each only, so the other three have no say in the result.
PlainRow ScanPlainly(const unsigned char* in, int width, bool invert) {
    PlainRow row;
    for (int x = 0; x < width; ++x) {
        const unsigned char v = in[std::size_t(x) * 4] ^ (invert ? 255 : 0);
        row.bytes.push_back(v);
        if (v != 255) {
            ++row.exposed;
            // Background is left out here; a grey of 250 sets bit 15, which 255 would otherwise
            // share.
            row.bands |= 1u << (v >> 4);
        }
    }
    return row;
}

}  // namespace

// Scans each picture in several ways that must agree: four bytes a pixel, one byte a pixel,
// content rows only, and with drawn rows given. The first raster is then checked row by row
// against ScanPlainly, which ties the whole chain to known values.
TEST(GenerateLayerBase, WideRowsScanAsPixelByPixel) {
    // Rows long enough for the scan's blocks of sixteen pixels, with runs of
    // background, of one grey and of mixed greys (the top band 240..254
    // among them) across the blocks' edges, and rows of background only.
    // The same pixels one byte each scan to the same raster and figures.
    const auto grey = [](int x, int y) -> unsigned char {
        // Over 13 rows, rows 0, 6 and 12 are always blank, while rows 1 and 11 have content at
        // every width used, so the content always spans 1 to 11. Rows 4 and 10 start at x = 32 and
        // are thus blank at widths 16 and 31, which changes the gaps from width to width.
        switch (y % 6) {
            case 0:
                return 255;
            case 1:
                return x >= 5 && x < 40 ? 0 : 255;
            case 2:
                return static_cast<unsigned char>((x * 37 + y) % 256);
            case 3:
                return x % 16 == 15 ? 250 : 255;
            case 4:
                return x >= 32 ? 128 : 255;
            default:
                return x == 0 || x % 17 == 3 ? static_cast<unsigned char>(x % 255) : 255;
        }
    };
    // One raster for every case, the widest first: what an earlier layer
    // left in it never shows.
    LayerRaster raster, greyRaster;
    for (const int width : {101, 16, 31, 48}) {
        for (const int extraBytes : {0, 1, 2}) {
            for (const bool invert : {false, true}) {
                const int rows = 13;
                std::vector<unsigned char> pixels = LayerPixels(width, rows, grey);
                if (invert) {
                    // Flipping the input here cancels the scan's own inversion, so both values of
                    // invert must give the same raster. Only the first byte of each pixel is
                    // flipped, as the scan takes the grey from there.
                    for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] ^= 255;
                }
                const LayerRowInfo info = GenerateLayerBase::ScanLayerRows(
                    pixels.data(), width, rows, extraBytes, invert, raster);
                const std::string where = std::to_string(width) + "/" + std::to_string(extraBytes) +
                                          "/" + std::to_string(invert);
                // From here to the end of the loop body this vector hides the lambda of the same
                // name, which has already drawn the pixels above.
                std::vector<unsigned char> grey;
                for (std::size_t i = 0; i < pixels.size(); i += 4) grey.push_back(pixels[i]);
                const LayerRowInfo greyInfo = GenerateLayerBase::ScanLayerRows(
                    grey.data(), width, rows, extraBytes, invert, greyRaster, 1);
                // Row(rows) points just past the last row, so the comparison covers all 13 rows
                // with their extra bytes.
                EXPECT_EQ(std::vector<unsigned char>(raster.Row(0), raster.Row(rows)),
                          std::vector<unsigned char>(greyRaster.Row(0), greyRaster.Row(rows)))
                    << where;
                EXPECT_EQ(info.rowGaps, greyInfo.rowGaps) << where;
                EXPECT_EQ(info.exposedPixels, greyInfo.exposedPixels) << where;
                EXPECT_EQ(info.greyBandSum, greyInfo.greyBandSum) << where;
                EXPECT_EQ(info.firstRow, greyInfo.firstRow) << where;
                EXPECT_EQ(info.lastRow, greyInfo.lastRow) << where;
                // Only the content rows kept: the same rows, nothing else.
                LayerRaster kept;
                const LayerRowInfo keptInfo = GenerateLayerBase::ScanLayerRows(
                    grey.data(), width, rows, extraBytes, invert, kept, 1, true);
                // Content spans rows 1 to 11, so eleven rows are stored behind the header room.
                // Row() still takes the row number of the whole image: kept.Row(1) is the first
                // stored row.
                EXPECT_EQ(kHeaderRoom + std::size_t(11) * (width + extraBytes), kept.buffer.size())
                    << where;
                EXPECT_EQ(std::vector<unsigned char>(raster.Row(1), raster.Row(12)),
                          std::vector<unsigned char>(kept.Row(1), kept.Row(12)))
                    << where;
                EXPECT_EQ(info.rowGaps, keptInfo.rowGaps) << where;
                EXPECT_EQ(info.exposedPixels, keptInfo.exposedPixels) << where;
                EXPECT_EQ(info.greyBandSum, keptInfo.greyBandSum) << where;
                EXPECT_EQ(info.firstRow, keptInfo.firstRow) << where;
                EXPECT_EQ(info.lastRow, keptInfo.lastRow) << where;
                // The drawn rows a draw gives: any range holding the content
                // rows keeps the same; the rows outside a narrower one are
                // taken as white unless inverted; an empty one is an empty
                // layer.
                for (const auto& [first, last] :
                     {std::pair{1, 11}, std::pair{-4, 40}, std::pair{0, 12}}) {
                    // The range -4 to 40 reaches past both ends of the 13 rows, so the scan has to
                    // limit it to the image itself instead of reading outside the pixels.
                    LayerRaster hinted;
                    const LayerRowInfo h = GenerateLayerBase::ScanLayerRows(
                        grey.data(), width, rows, extraBytes, invert, hinted, 1, true, first, last);
                    EXPECT_EQ(std::vector<unsigned char>(kept.Row(1), kept.Row(12)),
                              std::vector<unsigned char>(hinted.Row(1), hinted.Row(12)))
                        << where << " " << first;
                    EXPECT_EQ(keptInfo.rowGaps, h.rowGaps) << where << " " << first;
                    EXPECT_EQ(keptInfo.exposedPixels, h.exposedPixels) << where << " " << first;
                    EXPECT_EQ(keptInfo.firstRow, h.firstRow) << where << " " << first;
                    EXPECT_EQ(keptInfo.lastRow, h.lastRow) << where << " " << first;
                }
                // Rows 3 and 8 have content at every width (row 3 has a 250 at x = 15), so the
                // content found within 3 to 8 starts and ends exactly on the range. Inverted scans
                // must ignore the range and find 1 to 11 again.
                LayerRaster narrow, none;
                const LayerRowInfo n = GenerateLayerBase::ScanLayerRows(
                    grey.data(), width, rows, extraBytes, invert, narrow, 1, true, 3, 8);
                EXPECT_EQ(invert ? keptInfo.firstRow : 3, n.firstRow) << where;
                EXPECT_EQ(invert ? keptInfo.lastRow : 8, n.lastRow) << where;
                // A first row above the last one, here 5 and 4, means that nothing was drawn. No
                // row is then content unless the scan is inverted.
                const LayerRowInfo e = GenerateLayerBase::ScanLayerRows(
                    grey.data(), width, rows, extraBytes, invert, none, 1, true, 5, 4);
                EXPECT_EQ(invert ? keptInfo.contentRowCount : 0, e.contentRowCount) << where;
                int exposed = 0, bandSum = 0, contentRows = 0;
                int nextContent = -1;  // the next content row below, scanning upwards
                // Going upwards means the next content row below is already known at each row, so
                // one pass gives the expected distances.
                for (int r = rows - 1; r >= 0; --r) {
                    const PlainRow plain =
                        ScanPlainly(pixels.data() + std::size_t(r) * width * 4, width, invert);
                    // This check is fatal: once the pixels differ, the figures derived from them
                    // would only add noise.
                    ASSERT_EQ(plain.bytes,
                              std::vector<unsigned char>(raster.Row(r), raster.Row(r) + width))
                        << where << " row " << r;
                    const unsigned char* extra = raster.Row(r) + width;
                    // Rows 1 to 11 carry the distance to the next content row.
                    if (extraBytes == 2 && r >= 1 && r <= 11) {
                        // At width 101 row 5 expects 2, since row 6 is blank and row 7 has
                        // content. Row 11 has no content below it and expects 0.
                        EXPECT_EQ(nextContent < 0 ? 0 : nextContent - r, extra[0] | extra[1] << 8)
                            << where << " row " << r;
                    } else if (extraBytes > 0) {
                        // Here the first extra byte only tells content (1) from blank (255). With
                        // two extra bytes this is reached for rows 0 and 12 alone, outside the
                        // content span.
                        EXPECT_EQ(plain.exposed > 0 ? 1 : 255, extra[0]) << where << " row " << r;
                    }
                    if (plain.exposed == 0) continue;
                    // Set only after the distance check, so that a content row is measured to the
                    // one below it and not to itself.
                    nextContent = r;
                    exposed += plain.exposed;
                    ++contentRows;
                    const int k = std::popcount(plain.bands);
                    // One band counts as 1, not 0; from two on it is the number of steps between
                    // bands, so five bands add 4.
                    bandSum += k == 1 ? 1 : k - 1;
                }
                EXPECT_EQ(exposed, info.exposedPixels) << where;
                EXPECT_EQ(contentRows, info.contentRowCount) << where;
                EXPECT_EQ(extraBytes > 0 ? bandSum : 0, info.greyBandSum) << where;
                EXPECT_EQ(1, info.firstRow) << where;
                EXPECT_EQ(11, info.lastRow) << where;
            }
        }
    }
}

// The header gives the width in bits, eight for each raster byte: 1282 * 8 = 10256. No rows at all
// still yields a header.
TEST(GenerateLayerBase, ImageHeaders) {
    const std::tuple<int, int, std::string> cases[] = {
        {1282, 800, "P4\n10256 800."}, {1920, 1080, "P4\n15360 1080."}, {1282, 0, "P4\n10256 0."}};
    for (const auto& [rowBytes, rows, header] : cases) {
        EXPECT_EQ(header, GenerateLayerBase::MakeImageHeader(rowBytes, rows));
    }
    // Three bytes for the P4 line, five for 15360, a space, four for 1080 and the closing dot make
    // 14; no terminating zero is counted.
    EXPECT_EQ(14u, GenerateLayerBase::MakeImageHeader(1920, 1080).size());
}

// The cases fit (255 - p) * value / 255 rounded to the nearest whole number. For p = 128 and value
// 200 that is 127 * 200 / 255 = 99.6, so 100. The result is turned round as well: background 255
// becomes 0 and a black 0 becomes the table's value.
TEST(GenerateLayerBase, CalibrationCorrectsOnlyWhatImageAndTableShare) {
    const std::tuple<unsigned char, unsigned char, unsigned char> cases[] = {
        {255, 7, 0}, {0, 255, 255}, {0, 100, 100}, {128, 200, 100}, {254, 255, 1}, {100, 128, 78}};
    for (const auto& [p, value, result] : cases) {
        unsigned char byte = p;
        const DcfTable table{&value, 1, 1, true};
        GenerateLayerBase::ApplyDcf(&byte, 1, table);
        EXPECT_EQ(result, byte) << int(p) << " " << int(value);
    }
    // A table larger than the image corrects the image's bytes and stops.
    std::vector<unsigned char> image = {0, 0, 0};
    const std::vector<unsigned char> values(100, 128);
    // The table holds 10 x 10 values but the image only three bytes, so the image's length must
    // end the loop. Each 0 becomes 128.
    GenerateLayerBase::ApplyDcf(image.data(), image.size(), DcfTable{values.data(), 10, 10, true});
    EXPECT_EQ((std::vector<unsigned char>{128, 128, 128}), image);
    // A smaller one corrects its own count only.
    std::vector<unsigned char> longer(5, 0);
    GenerateLayerBase::ApplyDcf(longer.data(), longer.size(), DcfTable{values.data(), 2, 1, true});
    EXPECT_EQ((std::vector<unsigned char>{128, 128, 0, 0, 0}), longer);
}

// An empty layer takes two paths: a cropping generator has no rows left to compress, while one
// that keeps the whole image compresses the blank rows like any others.
TEST(GenerateLayerBase, EmptyLayerOfACroppingGeneratorIsWrittenUncompressed) {
    RecordingContainer container;
    ResinSelection r = Row(32);
    LaserSettingZUF laser(&r);
    GenerateLayerZUF generator(container, &laser);
    const std::vector<unsigned char> pixels = LayerPixels(1280, 800, [](int, int) { return 255; });
    ASSERT_TRUE(generator.GenerateLayerImage(1280, 800, 0, pixels.data(), unsigned(pixels.size()),
                                             2, false, nullptr, nullptr, nullptr));
    ASSERT_EQ(1u, container.layers.size());
    const auto& l = container.layers[0];
    // A first row equal to the row count and a last row of 0 stand for an empty layer. Code that
    // takes last - first + 1 as a row count must check for this first.
    EXPECT_EQ(800, l.firstRow);
    EXPECT_EQ(0, l.lastRow);
    EXPECT_FALSE(l.hadData);
    EXPECT_EQ(0u, l.size);
    // Nothing was compressed, so the running total must not move.
    EXPECT_EQ(0u, generator.compressedTotal);

    // The Arvo120 vR never crops: the whole image is compressed.
    LaserSettingArvo120vR arvo(&r);
    GenerateLayerArvo120vR full(container, &arvo);
    const std::vector<unsigned char> big = LayerPixels(1920, 1080, [](int, int) { return 255; });
    ASSERT_TRUE(full.GenerateLayerImage(1920, 1080, 1, big.data(), unsigned(big.size()), 0, false,
                                        nullptr, nullptr, nullptr));
    EXPECT_EQ(0, container.layers[1].firstRow);
    EXPECT_EQ(1079, container.layers[1].lastRow);
    EXPECT_GT(container.layers[1].size, 0u);
    EXPECT_EQ(container.layers[1].size, full.compressedTotal);
}

// Each call breaks one condition on the input, and the closing check shows that each was refused
// before anything reached the container.
TEST(GenerateLayerBase, ShortOrMissingPixelsAreRefusedAndNothingIsWritten) {
    RecordingContainer container;
    ResinSelection r = Row(32);
    LaserSettingZUF laser(&r);
    GenerateLayerZUF generator(container, &laser);
    // One byte less than 1280 x 800 four-byte pixels need, the closest miss there is.
    const std::vector<unsigned char> pixels(1280 * 800 * 4 - 1, 0);
    EXPECT_FALSE(generator.GenerateLayerImage(1280, 800, 0, pixels.data(), unsigned(pixels.size()),
                                              2, false, nullptr, nullptr, nullptr));
    EXPECT_FALSE(generator.GenerateLayerImage(1280, 800, 0, nullptr, 1280 * 800 * 4, 2, false,
                                              nullptr, nullptr, nullptr));
    EXPECT_FALSE(generator.GenerateLayerImage(1280, -1, 0, pixels.data(), 100, 2, false, nullptr,
                                              nullptr, nullptr));
    // One byte a pixel: short below 1280 x 800 bytes; no other pixel size.
    EXPECT_FALSE(generator.GenerateLayerImage(1280, 800, 0, pixels.data(), 1280 * 800 - 1, 2, false,
                                              nullptr, nullptr, nullptr, nullptr, 0, nullptr, 1));
    // At two bytes a pixel 2,048,000 bytes would do and the buffer has nearly twice that, so only
    // the pixel size itself can cause the refusal.
    EXPECT_FALSE(generator.GenerateLayerImage(1280, 800, 0, pixels.data(), unsigned(pixels.size()),
                                              2, false, nullptr, nullptr, nullptr, nullptr, 0,
                                              nullptr, 2));
    EXPECT_TRUE(container.layers.empty());
}

// Compares the decoded layers with a scan made directly in the test, so the encoders, the cropping
// and the extra bytes are checked together without fixed compressed bytes.
TEST(GenerateLayerBase, CompressedLayersDecodeToTheCroppedRaster) {
    // T.85 for the Zerin Ultrafine family, T.82 for the Zerin 1.0A.
    RecordingContainer container;
    ResinSelection r = Row(32);
    ResinSelection r17 = Row(17);
    LaserSettingZUF zufLaser(&r);
    LaserSettingZ10A z10aLaser(&r17);
    GenerateLayerZUF zuf(container, &zufLaser);
    GenerateLayerZ10A z10a(container, &z10aLaser, 4);
    const int width = 64, rows = 40;
    const std::vector<unsigned char> pixels = LayerPixels(width, rows, [](int x, int y) {
        return (y >= 10 && y < 30 && x > y) ? static_cast<unsigned char>(x * 3) : 255;
    });
    LayerRaster raster;
    const LayerRowInfo info =
        GenerateLayerBase::ScanLayerRows(pixels.data(), width, rows, 2, false, raster);
    // The scan above keeps the whole image, so the crop is made here by taking rows 10 to 29 only:
    // 20 rows of 64 + 2 bytes, 1320 in all.
    const std::vector<unsigned char> expected(raster.Row(info.firstRow),
                                              raster.Row(info.lastRow + 1));
    ASSERT_TRUE(zuf.GenerateLayerImage(width, rows, 0, pixels.data(), unsigned(pixels.size()), 2,
                                       false, nullptr, nullptr, nullptr));
    ASSERT_TRUE(z10a.GenerateLayerImage(width, rows, 1, pixels.data(), unsigned(pixels.size()), 2,
                                        false, nullptr, nullptr, nullptr));
    ASSERT_EQ(2u, container.layers.size());
    // The T.85 decoder is told the line width in bits, and the extra bytes are part of the line:
    // 66 * 8 = 528. The T.82 decoder below is called without a width.
    const auto t85 =
        DecodeT85(container.layers[0].data.data(), container.layers[0].size, (width + 2) * 8);
    ASSERT_TRUE(t85);
    EXPECT_EQ(unsigned(info.lastRow - info.firstRow + 1), t85->rows);
    EXPECT_TRUE(t85->bits == expected);
    const auto t82 = DecodeT82(container.layers[1].data.data(), container.layers[1].size);
    ASSERT_TRUE(t82);
    EXPECT_TRUE(t82->bits == expected);
    // Each generator keeps its own total, so the two layers' sizes together must equal the sum of
    // both totals.
    EXPECT_EQ(container.layers[0].size + container.layers[1].size,
              zuf.compressedTotal + z10a.compressedTotal);
}

// The layer has content and valid sizes, so the container's result of 3 is what makes the call
// fail. The other tests leave writeResult alone and their valid layers succeed.
TEST(GenerateLayerBase, RefusedWriteIsReported) {
    RecordingContainer container;
    container.writeResult = 3;
    ResinSelection r = Row(32);
    LaserSettingZUF laser(&r);
    GenerateLayerZUF generator(container, &laser);
    const std::vector<unsigned char> pixels = test::DiscLayer(1280, 800, 100);
    EXPECT_FALSE(generator.GenerateLayerImage(1280, 800, 0, pixels.data(), unsigned(pixels.size()),
                                              2, false, nullptr, nullptr, nullptr));
}

// The separate raster is the reference for the one built over its input. Both scans get the same
// crop and drawn rows, so they must agree even where the range cuts content off: rows 9 to 12 lie
// outside 3 to 8 and count as blank unless inverted.
TEST(GenerateLayerBase, RasterBuiltOverThePixelsIsTheRasterBuiltApart) {
    // Content in every row, in the first row only (its raster cannot begin
    // before it), in the last rows only, or none; each as a whole image,
    // cropped to its content and with the drawn rows a draw gives.
    struct Content {
        const char* name;
        std::function<bool(int)> row;
    };
    const Content contents[] = {{"all", [](int) { return true; }},
                                {"first", [](int y) { return y == 0; }},
                                {"last", [](int y) { return y >= 9; }},
                                {"none", [](int) { return false; }}};
    const int rows = 13;
    for (const Content& content : contents) {
        for (const int width : {16, 48, 101}) {
            for (const int extraBytes : {0, 1, 2}) {
                for (const bool invert : {false, true}) {
                    for (const bool crop : {false, true}) {
                        for (const auto& [first, last] :
                             {std::pair{0, rows - 1}, std::pair{3, 8}, std::pair{5, 4}}) {
                            const std::string where =
                                std::string(content.name) + " " + std::to_string(width) + "/" +
                                std::to_string(extraBytes) + "/" + std::to_string(invert) + "/" +
                                std::to_string(crop) + "/" + std::to_string(first);
                            std::vector<unsigned char> pixels(std::size_t(width) * rows);
                            for (int y = 0; y < rows; ++y) {
                                for (int x = 0; x < width; ++x) {
                                    // The remainder by 255 keeps exposed greys within 0 to 254, so
                                    // a drawn pixel can never turn into background by chance. The
                                    // other condition leaves background pixels scattered among
                                    // them.
                                    const unsigned char v =
                                        content.row(y) && (x * 7 + y) % 5 != 0
                                            ? static_cast<unsigned char>((x * 37 + y * 11) % 255)
                                            : 255;
                                    pixels[std::size_t(y) * width + x] = invert ? v ^ 255 : v;
                                }
                            }
                            LayerRaster apart;
                            const LayerRowInfo expected = GenerateLayerBase::ScanLayerRows(
                                pixels.data(), width, rows, extraBytes, invert, apart, 1, crop,
                                first, last);
                            // The buffer: the pixels, the room, and a guard never written.
                            const std::size_t room = InPlaceRasterBytes(width, rows, extraBytes);
                            std::vector<unsigned char> buffer(room + 64, 0x5A);
                            std::copy(pixels.begin(), pixels.end(), buffer.begin());
                            LayerRaster over;
                            const LayerRowInfo info = GenerateLayerBase::ScanLayerRowsInPlace(
                                buffer.data(), width, rows, extraBytes, invert, over, crop, first,
                                last);
                            EXPECT_EQ(expected.firstRow, info.firstRow) << where;
                            EXPECT_EQ(expected.lastRow, info.lastRow) << where;
                            EXPECT_EQ(expected.rowGaps, info.rowGaps) << where;
                            EXPECT_EQ(expected.exposedPixels, info.exposedPixels) << where;
                            EXPECT_EQ(expected.greyBandSum, info.greyBandSum) << where;
                            EXPECT_EQ(expected.contentRowCount, info.contentRowCount) << where;
                            // A cropped raster holds valid rows only from the first to the last
                            // content row, so only those are compared. For an empty layer bottom
                            // falls below top and there is nothing to compare.
                            const int top = crop ? expected.firstRow : 0;
                            const int bottom = crop ? expected.lastRow : rows - 1;
                            if (bottom >= top) {
                                EXPECT_EQ(
                                    std::vector<unsigned char>(apart.Row(top),
                                                               apart.Row(bottom + 1)),
                                    std::vector<unsigned char>(over.Row(top), over.Row(bottom + 1)))
                                    << where;
                            }
                            // The header is placed in front of the first row, so its room must
                            // also lie inside the buffer. Content in row 0 is the tight case, with
                            // no blank rows above to give way.
                            EXPECT_GE(over.Row(top) - kHeaderRoom, buffer.data()) << where;
                            EXPECT_EQ(std::vector<unsigned char>(64, 0x5A),
                                      std::vector<unsigned char>(buffer.end() - 64, buffer.end()))
                                << where;
                        }
                    }
                }
            }
        }
    }
}

// A fourth call argument set, the final true, allows the generator to write into the pixels;
// whether it does so also depends on the size passed. Whichever way is taken, the compressed bytes
// must be the same.
TEST(GenerateLayerBase, LayerBuiltOverItsPixelsEncodesTheSame) {
    // T.82 (Zerin 1.0A): the same layer from read-only pixels, from writable
    // pixels without room (left as they were) and with room (built over).
    RecordingContainer container;
    ResinSelection r17 = Row(17);
    LaserSettingZ10A laser(&r17);
    GenerateLayerZ10A generator(container, &laser, 4);
    const int width = 64, rows = 40;
    std::vector<unsigned char> pixels(std::size_t(width) * rows, 255);
    for (int y = 10; y < 30; ++y) {
        for (int x = y; x < width; ++x)
            pixels[std::size_t(y) * width + x] = static_cast<unsigned char>(x * 3);
    }
    ASSERT_TRUE(generator.GenerateLayerImage(width, rows, 0, pixels.data(), unsigned(pixels.size()),
                                             2, false, nullptr, nullptr, nullptr, nullptr, 0,
                                             nullptr, 1));
    std::vector<unsigned char> exact = pixels;
    // The buffer is exactly 64 * 40 bytes, with no space for two extra bytes a row and the header,
    // so the generator has to build its raster elsewhere and leave the pixels as they are.
    ASSERT_TRUE(generator.GenerateLayerImage(width, rows, 1, exact.data(), unsigned(exact.size()),
                                             2, false, nullptr, nullptr, nullptr, nullptr, 0,
                                             nullptr, 1, 0, rows - 1, true));
    EXPECT_EQ(pixels, exact);
    std::vector<unsigned char> roomy = pixels;
    // The size passed to the generator is how it learns of the room, so the vector is grown and
    // its new size handed over; the pixels stay at the front.
    roomy.resize(InPlaceRasterBytes(width, rows, 2), 0);
    ASSERT_TRUE(generator.GenerateLayerImage(width, rows, 2, roomy.data(), unsigned(roomy.size()),
                                             2, false, nullptr, nullptr, nullptr, nullptr, 0,
                                             nullptr, 1, 0, rows - 1, true));
    // Proves that the raster was really built over the pixels; without this check the equal layers
    // below would also pass if the room were ignored. After such a call the pixels can no longer
    // be used as a picture.
    EXPECT_NE(pixels, std::vector<unsigned char>(roomy.begin(), roomy.begin() + pixels.size()));
    ASSERT_EQ(3u, container.layers.size());
    EXPECT_EQ(container.layers[0].data, container.layers[1].data);
    EXPECT_EQ(container.layers[0].data, container.layers[2].data);
}
