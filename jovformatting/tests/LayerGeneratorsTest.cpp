/*
 * Checks the layer generators of each model against a recording container: the quality words and
 * flags they give, the payload a layer hands over and the print time they estimate. A generator
 * works on a container and a pointer to its laser setting. WriteLayerData sends one layer to the
 * container and updates counters and times in the generator and the setting, which feed
 * GetPrintTime. The tests build resin row, setting and generator in that order, since each is
 * handed the one before.
 */
#include "LayerGenerators.h"

#include <gtest/gtest.h>

#include <cmath>

#include "LayerFixtures.h"
#include "RecordingContainer.h"

using namespace JovFormatting;
using JovFormatting::test::RecordingContainer;

namespace {

ResinSelection Row(int n, int qualityIndex = 0) {
    ResinSelection r;
    r.powerRow.assign(std::size_t(n), 0);
    r.powerRowCount = n;
    r.layerHeight = 0.05;
    r.qualityIndex = qualityIndex;
    return r;
}

LayerRowInfo Info(int first, int last, int content) {
    LayerRowInfo i;
    i.firstRow = first;
    i.lastRow = last;
    i.contentRowCount = content;
    i.exposedPixels = 1000;
    return i;
}

}  // namespace

TEST(LayerGenerators, QualityWordsAndFlags) {
    RecordingContainer c;
    ResinSelection r = Row(37);
    LaserSettingZUF zl(&r);
    LaserSettingArvo120vR al(&r);
    LaserSettingZ10A ll(&r);
    LaserSettingArvo150vR bl(&r);
    GenerateLayerZUF zuf(c, &zl);
    GenerateLayerArvo120vR a120(c, &al);
    GenerateLayerZ10A z10a(c, &ll, 1);
    GenerateLayerArvo150vR a150(c, &bl, 1);
    struct Case {
        GenerateLayerBase* g;
        int q;
        std::string word;
    };
    // Unknown qualities differ by model: the ZUF and the Zerin 1.0A give an empty word, the
    // Arvo120 vR gives the number as text, and the Arvo150 vR answers 1200.
    for (const Case& k :
         {Case{&zuf, 0, "normal"}, Case{&zuf, 1, ""}, Case{&zuf, 2, "ultrafine"},
          Case{&a120, 1, "1"}, Case{&a120, -1, "-1"}, Case{&z10a, 0, "600"}, Case{&z10a, 2, "1200"},
          Case{&z10a, 3, ""}, Case{&a150, 0, "600"}, Case{&a150, 7, "1200"}}) {
        EXPECT_EQ(k.word, k.g->GetQualityWord(k.q)) << k.q;
    }
    EXPECT_EQ(0, a150.GetQualityFlag(1));
    EXPECT_EQ(1, a150.GetQualityFlag(2));
    EXPECT_EQ(1, a150.GetQualityFlag(-1));
    EXPECT_EQ(1, zuf.GetQualityFlag(2));
    EXPECT_EQ(0, z10a.GetQualityFlag(2));
}

TEST(LayerGenerators, TimeHelpers) {
    // At 450 the result is still 450 / 70 = 6.43; 451 falls under another rule and takes less
    // time.
    EXPECT_DOUBLE_EQ(6.428571428571429, GapTime(450));
    EXPECT_DOUBLE_EQ(4.000354, GapTime(451));
    // The two parts of a move add up: 1.22 twice is 2.44. A last argument of -1 adds nothing.
    const std::tuple<int, int, int, int, double> moves[] = {{1000, 0, 500, 0, 1.22},
                                                            {800, 0, 500, 0, 1.6},
                                                            {1000, 1000, 500, 500, 2.44},
                                                            {1000, 1000, 500, -1, 1.22}};
    for (const auto& [a, b, c, d, t] : moves) EXPECT_NEAR(t, MoveTime(a, b, c, d), 1e-12);
    EXPECT_EQ(0.0, MotionSpeed(13));
    EXPECT_EQ(0.1875, MotionSpeed(12));
}

TEST(LayerGenerators, ZerinUltrafineAndArvo120TimesAndPayloads) {
    struct Case {
        bool arvo;
        double layerMs;
    };
    for (const Case& k : {Case{false, 1580}, Case{true, 6080}}) {
        RecordingContainer c;
        ResinSelection r = Row(32);
        std::unique_ptr<LaserSettingZUF> l = k.arvo ? std::make_unique<LaserSettingArvo120vR>(&r)
                                                    : std::make_unique<LaserSettingZUF>(&r);
        // Layer 0 is below the initial count of 10, so it takes this set: 1000 becomes the first
        // short, 4 the first byte and 5 the second short.
        l->InitialSet = {1000, 4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        l->InitialLayerCount = 10;
        std::unique_ptr<GenerateLayerZUF> g =
            k.arvo ? std::make_unique<GenerateLayerArvo120vR>(c, l.get())
                   : std::make_unique<GenerateLayerZUF>(c, l.get());
        ASSERT_TRUE(g->WriteLayerData(Info(2, 9, 8), 0, nullptr, 0, nullptr));
        EXPECT_DOUBLE_EQ(k.layerMs, l->ElapsedMs);
        ASSERT_EQ(1u, c.layers.size());
        const auto& w = c.layers[0];
        EXPECT_EQ(k.arvo, w.withFloats);
        EXPECT_EQ((std::vector<unsigned char>{4, 0, 0}), w.bytes);  // P1, P4, P12
        EXPECT_EQ((std::vector<uint16_t>{1000, 5, 0, 0, 0, 0, 0, 0, 0, 0}), w.shorts);
        EXPECT_EQ(5, w.value6);    // layer-height code of 0.05
        EXPECT_EQ(2000, w.resin);  // 1000 pixels at 0.05 mm
        if (k.arvo) {
            EXPECT_EQ((std::vector<float>{5.0f, 0.0f}), w.floats);
        }
        if (!k.arvo) {
            // GetPrintTime changes state that it reads, so a second call on the same single layer
            // returns 0.0046 more.
            EXPECT_NEAR(72.5846, g->GetPrintTime(), 1e-9);
            EXPECT_NEAR(72.5892, g->GetPrintTime(), 1e-9);
        }
    }
    // A speed code outside the table gives no move time.
    RecordingContainer c;
    ResinSelection r = Row(32);
    LaserSettingZUF l(&r);
    l.InitialSet = {0, 13, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    l.InitialLayerCount = 1;
    GenerateLayerZUF g(c, &l);
    g.WriteLayerData(Info(0, 0, 1), 0, nullptr, 0, nullptr);
    EXPECT_DOUBLE_EQ(80, l.ElapsedMs);
}

TEST(LayerGenerators, Zerin10ARowCountersAndEstimate) {
    RecordingContainer c;
    ResinSelection r = Row(17);
    r.powerRow[3] = r.powerRow[5] = 40;  // P1
    LaserSettingZ10A l(&r);
    l.LoadPowerTable();
    GenerateLayerZ10A g(c, &l, 2);
    g.WriteLayerData(Info(10, 10, 1), 0, nullptr, 0, nullptr);
    EXPECT_EQ(1u, g.spannedRows);
    EXPECT_EQ(1u, g.contentRows);
    // An empty layer has its first row after its last. Adding 0 - 3024 + 1 rows would ruin the
    // total, so it must stay at 1.
    g.WriteLayerData(Info(3024, 0, 0), 1, nullptr, 0, nullptr);
    EXPECT_EQ(1u, g.spannedRows);
    EXPECT_EQ(11u, c.layers[0].bytes.size());
    EXPECT_TRUE(c.layers[0].shorts.empty());

    // The per-layer constant follows the STL value; the result is rounded up.
    g.stlValue3 = 5;
    const double withFive = g.GetPrintTime();
    g.stlValue3 = 4.99;
    const double withLess = g.GetPrintTime();
    EXPECT_EQ(withFive, std::ceil(withFive));
    // At 5 the smaller constant applies, at 4.99 the larger, so two layers differ by 2 * 2.29 =
    // 4.58. Both estimates are rounded up separately, which can shift the difference by almost 1,
    // hence the tolerance.
    EXPECT_NEAR(2 * (8.839286 - 6.547618999999999), withLess - withFive, 1.0);
}

TEST(LayerGenerators, Arvo150KeepsRowsPerLayerAndBoundsTheIndex) {
    RecordingContainer c;
    ResinSelection r = Row(37);
    LaserSettingArvo150vR l(&r);
    // Scan speed 100, scale 10, speed codes 4 and 4, travels of 25.
    l.AddPrintParameterAV150vR(
        {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0x44, 0, 0x44, 0, 25, 25});
    l.ApplyLayerRecord(0);
    GenerateLayerArvo150vR g(c, &l, 10);
    // Layer 3 is written first, yet its rows must land in slot 3 while slot 4 stays zero: rows are
    // stored by layer index, not in order of writing.
    ASSERT_TRUE(g.WriteLayerData(Info(20, 700, 681), 3, nullptr, 0, nullptr));
    EXPECT_EQ(20, g.firstRows[3]);
    EXPECT_EQ(700, g.lastRows[3]);
    EXPECT_EQ(0, g.firstRows[4]);
    EXPECT_EQ(17u, c.layers[0].bytes.size());
    // A layer index past the job is written without touching the row lists.
    EXPECT_TRUE(g.WriteLayerData(Info(1, 2, 2), 10, nullptr, 0, nullptr));
    EXPECT_EQ(10u, g.firstRows.size());
    const double t = g.GetPrintTime();
    EXPECT_TRUE(std::isfinite(t));
    // The bound is about 168.93: 112.5 and 50 once, plus 50 / 70 nine times, one less than the ten
    // layers. The written rows take time on top, so the estimate must lie above it.
    EXPECT_GT(t, 112.5 + 9 * 0.7142857142857143 + 50);
}

TEST(LayerGenerators, Zerin10AEstimateCases) {
    struct Case {
        double s;
        int firstLayerP1;
        double rowTimeSum, expected;
    };
    // One layer, nothing written: the constants, the STL value and the first-layer terms.
    for (const Case& c : {Case{0, 40, 0, 167}, Case{5, 40, 0, 164}, Case{4.99, 40, 0, 167},
                          Case{0, 40, -1000, 0}, Case{0, -1, 0, 3}}) {
        RecordingContainer container;
        ResinSelection r = Row(17);
        LaserSettingZ10A l(&r);
        l.FirstLayerP1 = c.firstLayerP1;
        l.RowTimeSum = c.rowTimeSum;
        GenerateLayerZ10A g(container, &l, 1);
        g.stlValue3 = c.s;
        // An STL value of 5 instead of 4.99 takes off about 2.29, which rounding up turns into 3
        // (167 to 164). A row-time sum of -1000 would make the total negative, so it is held at 0.
        // A FirstLayerP1 of -1 leaves out the first-layer terms, and 167 falls to 3.
        EXPECT_EQ(c.expected, g.GetPrintTime()) << c.s << " " << c.firstLayerP1;
    }
}

TEST(LayerGenerators, Arvo150EstimateOfOneEmptyLayer) {
    RecordingContainer container;
    ResinSelection r = Row(37);
    LaserSettingArvo150vR l(&r);
    // With four equal speeds, 90000 / 100 = 900 holds whichever one is used; the total is about
    // 1063.93.
    l.SpeedA1 = l.SpeedA2 = l.SpeedB1 = l.SpeedB2 = 100;
    GenerateLayerArvo150vR g(container, &l, 1);
    // head 0, travel 0, tail GapTime(100), A = 90000 / 100.
    EXPECT_NEAR(112.5 + 100 / 70.0 + 900 + 50, g.GetPrintTime(), 1e-9);
    EXPECT_EQ(0.0, l.TravelTime);
}
