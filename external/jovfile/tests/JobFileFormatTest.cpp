/*
 * Tests the CRC, the layer and header encodings and the byte reader in memory, without a job file.
 * Round trips show that fields come back, cuts at each length show that incomplete input is
 * refused, and an impossible list count shows that the reader fails and stays failed.
 */
#include <gtest/gtest.h>

#include "ByteIO.h"
#include "Crc32.h"
#include "JobFileFormat.h"

using namespace jovfile;

TEST(Crc32, MatchesTheStandardCheckValue) {
    EXPECT_EQ(0xCBF43926u, Crc32(0, "123456789", 9));
    // Continuing over two halves gives the same as one pass.
    EXPECT_EQ(Crc32(0, "123456789", 9), Crc32(Crc32(0, "1234", 4), "56789", 5));
}

TEST(Crc32, ZerosCountedWithoutReadingGiveTheCrcOfReadingThem) {
    const std::vector<unsigned char> zeros((1 << 20) + 3, 0);
    for (const std::size_t n :
         {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(4096), zeros.size()}) {
        // A running CRC must also be continued over zeros, not just started from 0.
        for (const uint32_t start : {0u, Crc32(0, "123456789", 9)}) {
            EXPECT_EQ(Crc32(start, zeros.data(), n), Crc32Zeros(start, n)) << n;
        }
    }
}

TEST(JobFileFormat, PayloadsRoundTrip) {
    LayerRecord l;
    l.layerIndex = 7;
    l.firstRow = -1;
    l.lastRow = 800;
    l.powerTableIndex = 2;
    l.bytes = {1, 2};
    l.shorts = {65535};
    l.floats = {0.5f};
    l.data = {9, 8, 7};
    LayerRecord back;
    ASSERT_TRUE(DecodeLayer(EncodeLayer(l), back));
    EXPECT_EQ(l.data, back.data);
    EXPECT_EQ(l.shorts, back.shorts);
    EXPECT_EQ(800, back.lastRow);
    EXPECT_EQ(2u, back.powerTableIndex);

    JobHeader h;
    h.model = "Arvo120 vR";
    h.moduleVersions[11] = "last";
    h.layerCount = 3;
    JobHeader hb;
    ASSERT_TRUE(DecodeHeader(EncodeHeader(h), hb));
    EXPECT_EQ("last", hb.moduleVersions[11]);
    EXPECT_EQ(3, hb.layerCount);
}

TEST(JobFileFormat, EveryShortPayloadIsRefused) {
    LayerRecord l;
    l.data = {1, 2, 3, 4};
    const std::vector<unsigned char> layer = EncodeLayer(l);
    const std::vector<unsigned char> header = EncodeHeader(JobHeader{});
    // Tries each proper prefix, the empty one included.
    for (std::size_t n = 0; n < layer.size(); ++n) {
        LayerRecord out;
        EXPECT_FALSE(DecodeLayer({layer.begin(), layer.begin() + long(n)}, out)) << n;
    }
    // A header that ends where format 1.0 ended is whole; any other cut is not.
    JobHeader withMaterial;
    withMaterial.materialId = "SPLINT";
    const std::vector<unsigned char> header11 = EncodeHeader(withMaterial);
    // An empty material text is just its 4-byte length at the end, so the 1.0 header stops 4 bytes
    // earlier. The two headers differ in that last field alone, so the offset holds for header11
    // too.
    const std::size_t end10 = header.size() - 4;
    for (std::size_t n = 0; n < header11.size(); ++n) {
        JobHeader out;
        // Preset so that a decoder leaving the field untouched is caught at end10.
        out.materialId = "stale";
        EXPECT_EQ(n == end10, DecodeHeader({header11.begin(), header11.begin() + long(n)}, out))
            << n;
        if (n == end10) {
            EXPECT_EQ("", out.materialId);
        }
    }
    JobHeader out;
    ASSERT_TRUE(DecodeHeader(header11, out));
    EXPECT_EQ("SPLINT", out.materialId);
}

TEST(JobFileFormat, HugeCountsFailWithoutAllocating) {
    ByteWriter w;
    w.U32(0xFFFFFFFFu);  // a list claiming four billion floats
    ByteReader r(w.Bytes().data(), w.Bytes().size());
    EXPECT_TRUE(r.List<float>().empty());
    EXPECT_TRUE(r.Failed());
    EXPECT_EQ(0u, r.U32());  // stays failed
}
