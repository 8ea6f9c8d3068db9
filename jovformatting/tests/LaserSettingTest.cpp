/*
 * Checks how the laser settings turn a resin row into layer parameters, resin use and speeds. A
 * setting keeps the pointer to its ResinSelection and loads the row on construction; some tests
 * swap the row behind that pointer and call LoadPowerTable to read it again. For each layer,
 * ApplyLayerRecord comes first and SelectLayerParameters second, after which P and the distances
 * are read.
 */
#include "LaserSetting.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace JovFormatting;

namespace {

// A row of n entries where entry i holds base + i.
ResinSelection Selection(int n, int base, double layerHeight, int qualityIndex = 0) {
    ResinSelection r;
    r.powerRow.resize(std::size_t(n));
    // With base 100, a result of 103 points to entry 3, so an expected value also names the index
    // that was read.
    std::iota(r.powerRow.begin(), r.powerRow.end(), base);
    r.powerRowCount = n;
    r.layerHeight = layerHeight;
    r.qualityIndex = qualityIndex;
    return r;
}

}  // namespace

TEST(LaserSetting, LayerHeightCodes) {
    const std::pair<double, int> cases[] = {{0.025, 25}, {0.05, 5}, {0.1, 1},
                                            {0.2, 2},    {0.03, 0}, {0.0, 0}};
    for (const auto& [height, code] : cases) EXPECT_EQ(code, LayerHeightCode(height)) << height;
}

TEST(LaserSetting, ResinConsumptionRoundsUpToHundredths) {
    ResinSelection r = Selection(32, 0, 0.05);
    LaserSettingZUF zuf(&r);
    LaserSettingArvo120vR arvo(&r);
    // 13519600 counts are exactly 1.0 for the ZUF setting and 1.44 for the Arvo120 vR. One count
    // more must already show as 1.01, where rounding to nearest would stay at 1.0.
    zuf.ResinCount = arvo.ResinCount = 13519600;
    EXPECT_DOUBLE_EQ(1.0, zuf.GetResinConsumption());
    EXPECT_DOUBLE_EQ(1.44, arvo.GetResinConsumption());
    zuf.ResinCount = 13519601;
    EXPECT_DOUBLE_EQ(1.01, zuf.GetResinConsumption());
    zuf.ResinCount = 0;
    EXPECT_DOUBLE_EQ(0.0, zuf.GetResinConsumption());
    EXPECT_EQ(2000u, zuf.AddLayerResin(1000));
}

TEST(LaserSettingZUF, InitialAndRegularSetsAndRecords) {
    ResinSelection r = Selection(32, 100, 0.05);
    r.powerRow[2] = 5;  // initial-layer count
    LaserSettingZUF l(&r);
    // With a count of 5, layers 0 to 4 use the initial set and layer 5 is the first regular one,
    // so 4 and 5 cover both sides of the switch.
    l.SelectLayerParameters(4);
    EXPECT_EQ(103, l.P[0]);  // row entry 3
    EXPECT_EQ(128, l.P[9]);
    l.SelectLayerParameters(5);
    EXPECT_EQ(115, l.P[0]);  // row entry 15
    EXPECT_EQ(117, l.P[2]);
    EXPECT_FLOAT_EQ(117.0f, l.MoveDistance1);
    EXPECT_EQ(5, l.GetLayerParameters()[7]);  // layer-height code of 0.05

    // A first-list record feeds both sets.
    l.FirstList.resize(8, FirstListRecord{1, 2, 3, 4, 5, 2.5, 7, 8, 1.2, 10, 11, 12});
    // Layers 2 and 7 lie on either side of the initial count of 5. The record's 2.5 arrives in
    // P[2] as 25, and the return distance is 37 - 0.5 = 36.5.
    for (int layer : {2, 7}) {
        l.ApplyLayerRecord(layer);
        l.SelectLayerParameters(layer);
        EXPECT_EQ(25, l.P[2]);
        EXPECT_EQ(12, l.P[13]);
        EXPECT_DOUBLE_EQ(37 - 10 * 0.05, l.ReturnDistance);
    }

    // A second-list record sets the current parameters; later layers keep them.
    LaserSettingZUF s(&r);
    s.SecondList.push_back({1, 2, 55, 4, 5, 6, 7, 8, 9, 10, 11, 12.0, 13, 14, 15, 1});
    s.ApplyLayerRecord(0);
    s.SelectLayerParameters(0);
    EXPECT_EQ(55, s.P[2]);
    EXPECT_FLOAT_EQ(5.5f, s.MoveDistance1);
    // The list holds one record, so index 1 has nothing to apply and the earlier values must
    // survive into layer 20, far past the initial count.
    s.ApplyLayerRecord(1);
    s.SelectLayerParameters(20);
    EXPECT_EQ(55, s.P[2]);
    EXPECT_FLOAT_EQ(0.9f, s.MoveDistance2);
}

TEST(LaserSettingZUF, ShortRowKeepsThePreviousValues) {
    ResinSelection r = Selection(32, 100, 0.05);
    LaserSettingZUF l(&r);
    // Assigning to r changes the row that l points to. It is one entry short of 32, so loading
    // must keep 101 (entry 1 of the old row) and the old height, not mix in 1 and 0.1.
    r = Selection(31, 0, 0.1);
    EXPECT_FALSE(l.LoadPowerTable());
    EXPECT_EQ(101, l.PowerValue);
    EXPECT_DOUBLE_EQ(0.05, l.layerHeight);
}

TEST(LaserSettingZ10A, SetsRecordsAndFirstLayerLatch) {
    ResinSelection r = Selection(17, 100, 0.05);
    r.powerRow[2] = 3;
    LaserSettingZ10A l(&r);
    l.SelectLayerParameters(2);
    EXPECT_EQ(103, l.P[1]);
    l.SelectLayerParameters(3);
    EXPECT_EQ(105, l.P[1]);
    for (int p = 8; p <= 12; ++p) EXPECT_EQ(0, l.P[p]);
    EXPECT_EQ(103, l.FirstLayerP1);  // kept from the first selection
    l.SelectLayerParameters(0);
    EXPECT_EQ(103, l.FirstLayerP1);
    int v[5];
    l.GetPowerValues(v[0], v[1], v[2], v[3], v[4]);
    EXPECT_EQ((std::vector<int>{3, 103, 105, 107, 108}), std::vector<int>(v, v + 5));

    for (int i = 0; i < 4; ++i) l.Records.push_back({40 + i, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    for (int layer = 0; layer < 6; ++layer) {
        l.ApplyLayerRecord(layer);
        l.SelectLayerParameters(layer);
        // The four records hold 40 to 43; layers 4 and 5 have none of their own and keep 43.
        EXPECT_EQ(40 + std::min(layer, 3), l.P[1]) << layer;
    }
    EXPECT_EQ(13u, l.GetLayerParameters().size());
}

// The Zerin 1.0A and the Arvo150 vR read their rows through one loader, each
// with its own minimum length.
TEST(LaserSetting, StagedModelsRejectARowOneShortAndKeepTheirValues) {
    auto check = [](auto& l, ResinSelection& r, int minimum) {
        EXPECT_EQ(101, l.PowerValue) << minimum;
        int v[5];
        l.GetPowerValues(v[0], v[1], v[2], v[3], v[4]);
        EXPECT_EQ((std::vector<int>{102, 103, 105, 107, 108}), std::vector<int>(v, v + 5));
        r = Selection(minimum - 1, 0, 0.1);
        EXPECT_FALSE(l.LoadPowerTable()) << minimum;
        EXPECT_EQ(101, l.PowerValue) << minimum;
        EXPECT_DOUBLE_EQ(0.05, l.layerHeight) << minimum;
        // The exact minimum is accepted, and entry 1 of the new row, which is 1, becomes the power
        // value.
        r = Selection(minimum, 0, 0.1);
        EXPECT_TRUE(l.LoadPowerTable()) << minimum;
        EXPECT_EQ(1, l.PowerValue) << minimum;
    };
    ResinSelection r10a = Selection(17, 100, 0.05);
    LaserSettingZ10A z10a(&r10a);
    check(z10a, r10a, 17);
    ResinSelection r150 = Selection(37, 100, 0.05);
    LaserSettingArvo150vR arvo150(&r150);
    check(arvo150, r150, 37);
}

TEST(LaserSettingArvo150vR, SpeedCodesTravelsAndRecords) {
    struct Case {
        int value, first, second;
    };
    // Each hex digit picks a speed: in 0x37 the 3 gives 300 and the 7 gives 1200, while A and C
    // give 0. A value of one digit fills the first speed alone, so 5 gives 600 and 0.
    for (const Case& c : {Case{0x37, 300, 1200}, Case{0x3A, 300, 0}, Case{5, 600, 0},
                          Case{0xC1, 0, 100}, Case{0, 0, 0}}) {
        int a = -1, b = -1;
        LaserSettingArvo150vR::SpeedsFromCode(c.value, a, b);
        EXPECT_EQ(c.first, a) << c.value;
        EXPECT_EQ(c.second, b) << c.value;
    }
    ResinSelection r = Selection(37, 0, 0.05);
    LaserSettingArvo150vR l(&r);
    std::array<int, 19> v{};
    std::iota(v.begin(), v.end(), 1);
    v[13] = 0x37;
    v[17] = 10;
    l.AddPrintParameterAV150vR(v);
    l.ApplyLayerRecord(0);
    // Both travels are scaled by 40: v[17] is 10 and gives 400, v[18] is 19 and gives 760. SpeedA1
    // comes from the 3 of 0x37.
    EXPECT_EQ(400, l.TravelA);
    EXPECT_EQ(19 * 40, l.TravelB);
    EXPECT_EQ(300, l.SpeedA1);
    EXPECT_EQ(16, l.P[14]);  // r16; r15 is dropped
    EXPECT_EQ(17u, l.GetLayerParameters().size());
    EXPECT_EQ(0, l.GetLayerParameters()[13]);
}

TEST(LaserSetting, QualityChangesResinAndRowFactorAndUnknownQualityIsStandard) {
    struct Case {
        int quality;
        unsigned resin;
        int rowFactor;
    };
    // Qualities 1 and 2 halve the resin for 1000 pixels from 2000 to 1000 and double the row
    // factor; -1 and 7 must act like 0.
    for (const Case& c : {Case{0, 2000, 1}, Case{1, 1000, 2}, Case{2, 1000, 2}, Case{-1, 2000, 1},
                          Case{7, 2000, 1}}) {
        ResinSelection r = Selection(37, 0, 0.05, c.quality);
        LaserSettingArvo150vR l(&r);
        EXPECT_EQ(c.resin, l.AddLayerResin(1000)) << c.quality;
        EXPECT_EQ(c.rowFactor, l.GetRowFactor()) << c.quality;
    }
}
