// Smart peeling: the level and down wait of each layer from its areas, the
// refinement of consecutive layer times, and faults of its data.
#include "Jovvxn/PowerTableSmartPeeling.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Common/JovResinSettingsWrapper.h"
#include "Jovvxn/PowerTableController.h"

namespace {

/// An Arvo120 row whose layers take 2.9 s without the down wait: 1 s cure,
/// a 1 mm lift at 1 mm/s, 0.9 mm down at 1 mm/s; the down wait in column 37.
QList<int> LevelRow(int downWaitMs, int baseLayers = 0) {
    QList<int> row;
    for (int c = 0; c < 50; ++c) row.append(0);
    for (int block : {4, 16, 28}) {
        row[block] = 1000;
        row[block + 1] = 4;
        row[block + 2] = 10;
        row[block + 4] = 4;
        row[block + 7] = 4;
    }
    row[2] = baseLayers;
    row[13] = 1234;
    row[25] = 4321;
    row[37] = downWaitMs;
    return row;
}

/// Level times 10, 8, 6 and 5 s.
QList<QList<int>> LevelRows(int baseLayers = 0) {
    return {LevelRow(7100, baseLayers), LevelRow(5100, baseLayers), LevelRow(3100, baseLayers),
            LevelRow(2100, baseLayers)};
}

const QList<int> kThresholds = {0, 300, 200, 100};

/// Largest-area lines: level 3 waits 8000 ms, level 2 10 ms per mm^2, level
/// 1 9000 ms; every total-area line 6000 ms.
SmartPeelingArea TestArea(double timeStep) {
    SmartPeelingArea a;
    a.timeStep = timeStep;
    a.largestAreaLimit = 430;
    a.totalAreaLimit = 860;
    a.largestSlope3 = 0, a.largestOffset3 = -8000;
    a.largestSlope2 = 10, a.largestOffset2 = 0;
    a.largestSlope1 = 0, a.largestOffset1 = -9000;
    a.totalSlope3 = 0, a.totalOffset3 = -6000;
    a.totalSlope2 = 0, a.totalOffset2 = -6000;
    a.totalSlope1 = 0, a.totalOffset1 = -6000;
    return a;
}

QList<SvgLayer> Layers(std::initializer_list<std::pair<float, float>> areas) {
    QList<SvgLayer> layers;
    for (const auto& [largest, total] : areas) {
        SvgLayer layer;
        layer.largestArea = largest;
        layer.totalArea = total;
        layers.append(layer);
    }
    return layers;
}

}  // namespace

TEST(PowerTableSmartPeeling, LevelAndWaitFollowTheLayersAreas) {
    struct Case {
        float largest, total;
        double waitMs;
        int level;
    };
    // With a time step no refinement can reach, each layer keeps its time
    // and its level follows from the level times 10, 8, 6, 5 s.
    const Case cases[] = {
        {100, 0, 2100, 3},  // at T[3]: level 3's own wait; a tie takes the total area's
        {101, 0, 8000, 0},  // just above T[3]: the level-3 line
        {250, 0, 2500, 3},  // level-2 line
        {400, 0, 9000, 0},  // level-1 line up to the limit
        {500, 0, 7100, 0},  // beyond the limit: level 0's own wait
        {0, 500, 6000, 1},  // the total area decides
        {-1, 0, 7100, 0},   // no area class: level 0
    };
    QList<SvgLayer> layers;
    for (const Case& c : cases) layers.append(Layers({{c.largest, c.total}}));
    PowerTableSmartPeeling table(&layers);
    table.Evaluate(TestArea(100), LevelRows(), kThresholds, kThresholds);
    ASSERT_EQ(table.Results().size(), int(std::size(cases)));
    for (int i = 0; i < table.Results().size(); ++i) {
        const SmartPeelingResult& r = table.Results().at(i);
        EXPECT_NEAR(r.downWait, cases[i].waitMs, 1e-6) << i;
        EXPECT_NEAR(r.time, 2.9 + cases[i].waitMs / 1000.0, 1e-9) << i;
        EXPECT_EQ(r.level, cases[i].level) << i;
    }
}

TEST(PowerTableSmartPeeling, RefinementSpreadsTimeChangesByTheStep) {
    struct Case {
        std::initializer_list<std::pair<float, float>> areas;
        int levels[2];
        double waits[2];
    };
    // 10 s then 5 s becomes 10 and 9.9 s; 5 then 10 s becomes 9.9 and 10 s.
    const Case cases[] = {{{{500, 0}, {100, 0}}, {0, 1}, {7100, 7000}},
                          {{{100, 0}, {500, 0}}, {1, 0}, {7000, 7100}}};
    for (const Case& c : cases) {
        const QList<SvgLayer> layers = Layers(c.areas);
        PowerTableSmartPeeling table(&layers);
        table.Evaluate(TestArea(0.1), LevelRows(), kThresholds, kThresholds);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(table.Results().at(i).level, c.levels[i]) << i;
            EXPECT_NEAR(table.Results().at(i).downWait, c.waits[i], 1e-6) << i;
        }
    }
    // A base layer waits column 13 of its row whatever its area, so both
    // areas give one time and the total area's level 3 stays.
    const QList<SvgLayer> layers = Layers({{500, 0}, {100, 0}});
    PowerTableSmartPeeling table(&layers);
    table.Evaluate(TestArea(0.1), LevelRows(1), kThresholds, kThresholds);
    EXPECT_EQ(table.Results().at(0).level, 3);
    EXPECT_EQ(table.Results().at(0).downWait, 1234);
    EXPECT_NEAR(table.Results().at(1).downWait, 2100, 1e-6);
}

TEST(PowerTableSmartPeeling, FaultsOfItsDataThrow) {
    const QList<SvgLayer> layers = Layers({{100, 0}});
    PowerTableSmartPeeling table(&layers);
    QList<QList<int>> three = LevelRows();
    three.removeLast();
    EXPECT_THROW(table.Evaluate(TestArea(0.1), three, kThresholds, kThresholds),
                 std::invalid_argument);
    EXPECT_THROW(table.Evaluate(TestArea(0.1), LevelRows(), {0, 300, 200}, kThresholds),
                 std::invalid_argument);
    QList<QList<int>> noSpeed = LevelRows();
    noSpeed[3][29] = 0;
    EXPECT_THROW(table.Evaluate(TestArea(0.1), noSpeed, kThresholds, kThresholds),
                 std::invalid_argument);
    const QList<SvgLayer> none;
    PowerTableSmartPeeling empty(&none);
    empty.Evaluate(TestArea(0.1), LevelRows(), kThresholds, kThresholds);
    EXPECT_TRUE(empty.Results().isEmpty());
    EXPECT_THROW(empty.GetParameter(0), std::out_of_range);
}

TEST(PowerTableSmartPeelingArgsTable, AreasPerQuality) {
    PowerTableSmartPeelingArgsTable args;
    args.Build();
    EXPECT_EQ(args.GetSmartPeelingArea(5, 0).largestSlope3, 6.667);
    EXPECT_EQ(args.GetSmartPeelingArea(5, 1).largestSlope3, 14.444);
    EXPECT_EQ(args.GetSmartPeelingArea(5, 1).totalOffset1, 7800.0);
    const SmartPeelingArea none = args.GetSmartPeelingArea(5, 2);
    EXPECT_EQ(none.timeStep, 0.0);
    EXPECT_EQ(none.largestAreaLimit, 0.0);
    EXPECT_EQ(args.GetSmartPeelingArea(2, 0).totalOffset3, 0.0);
}

TEST(PowerTableSmartPeeling, ServesEachLayerAtItsLevelFromTheLibrary) {
    QList<SvgLayer> layers = Layers({{0, 0}, {50, 100}, {900, 2000}});
    PowerTableController controller(5, nullptr);  // selects the Arvo120 vR
    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    QList<int> offered;
    resins.GetResinMaterialTypes(offered);
    const int blue = offered.indexOf(4);
    ASSERT_GE(blue, 0) << "the Arvo120 vR offers L_BLUE";
    ResinData settings;
    settings.resinIndex = blue;
    settings.resin = 4;
    QList<int> codes;
    resins.GetResinTypes(4, codes);
    settings.materialCode = codes.value(0);
    QList<double> heights;
    resins.GetLayerHeightsAll(4, settings.materialCode, heights);
    settings.layerHeight = heights.value(0);

    PowerTableSmartPeeling smart(&layers);
    smart.LoadTable(settings);
    ASSERT_EQ(smart.Results().size(), 3);
    for (int layer = 0; layer < 3; ++layer) {
        const auto record = smart.GetParameter(layer);
        const auto& dlp = dynamic_cast<const PrintParameterDLP&>(*record);
        const SmartPeelingResult& result = smart.Results().at(layer);
        EXPECT_EQ(smart.Inner().CurrentLevel(), result.level);
        if (smart.Inner().GetLayerPhase(layer) == 2) {
            EXPECT_EQ(dlp.Value(7), int(result.downWait));
        }
    }
}

TEST(PowerTableSmartPeeling, ALayerBeyondTheResultsIsAJobError) {
    QList<int> errors;
    PowerTableController controller(5, nullptr, [&errors](int code) { errors.append(code); });
    controller.SetSmartPeeling(true);
    // No parser: no layers, no results.
    const PrintParameterDLP record = controller.GetPrintParameter(0, 0);
    EXPECT_EQ(record.values, PrintParameterDLP{}.values);
    EXPECT_EQ(errors, QList<int>{PowerTableController::kErrorTable});
}
