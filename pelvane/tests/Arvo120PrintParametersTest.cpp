// The Arvo120 vR's 16 values per layer: the record at the slicer's level,
// the down distance in 10^-4 mm and the scale exponent.
#include "Jovvxn/Arvo120PrintParameters.h"

#include <gtest/gtest.h>

#include "Common/JovResinSettingsWrapper.h"
#include "Jovvxn/PowerTableController.h"

namespace {

// Builds one default layer per level and sets just its peelClass; a level's position in the list
// is its layer number.
QList<SvgLayer> WithLevels(std::initializer_list<int> levels) {
    QList<SvgLayer> layers;
    for (int level : levels) {
        SvgLayer layer;
        layer.peelClass = level;
        layers.append(layer);
    }
    return layers;
}

}  // namespace

TEST(Arvo120PrintParameters, ValuesOfALayer) {
    PowerTableController controller(5, nullptr);
    QList<int> row;
    // Each column holds 100 plus its index, so an expected value names its source: 128 below comes
    // from column 28 and 145 from column 45.
    for (int c = 0; c < 50; ++c) row.append(100 + c);
    row[2] = 0;
    row[3] = 0;
    row[30] = 50;  // 5 mm first lift
    row[33] = 20;  // 2 mm second lift
    controller.Table().SetTable(row);
    const QList<SvgLayer> layers = WithLevels({0});
    // Layer 3 has no SVG entry: level 0, the row held.
    for (int layer : {0, 3}) {
        const Arvo120PrintParameters p =
            Arvo120PrintParameters::Of(controller, &layers, layer, 0.05f);
        // Columns 30 and 33 hold tenths of a millimetre and come out times 1000: 50 gives 50000
        // and 20 gives 20000.
        const std::array<int, 11> first = {128, 129, 50000, 131, 135, 136,
                                           137, 132, 20000, 134, 139};
        EXPECT_EQ(p.first, first);
        // Both lifts less one layer: 50000 + 20000 - 500. The fraction comes from 0.05f, which is
        // slightly more than 0.05 once widened to double, and the comparison is exact.
        EXPECT_EQ(p.downDistance, 69499.99999254942);
        const std::array<int, 4> last = {138, 145, 146, 4};
        EXPECT_EQ(p.last, last);
    }
    EXPECT_FALSE(controller.HasFailed());
}

TEST(Arvo120PrintParameters, TheSlicersLevelChoosesTheRow) {
    PowerTableController controller(5, nullptr);
    JovResinSettingsWrapper& resins = JovResinSettingsWrapper::Instance();
    ResinData settings;
    settings.resin = resins.GetResinMaterialTypeAt(0);
    QList<int> codes;
    resins.GetResinTypes(settings.resin, codes);
    settings.materialCode = codes.value(0);
    QList<double> heights;
    resins.GetLayerHeightsAll(settings.resin, settings.materialCode, heights);
    settings.layerHeight = heights.value(0);
    ASSERT_TRUE(controller.LoadTable(settings));
    const QList<SvgLayer> layers = WithLevels({0, 1, 1, 0});
    const int expected[] = {0, 1, 1, 0};
    for (int layer = 0; layer < 4; ++layer) {
        // The returned values are dropped, since the call's effect on the controller's table is
        // what counts here. The levels go up, stay and come back down, so a level that sticks is
        // noticed too.
        Arvo120PrintParameters::Of(controller, &layers, layer, float(settings.layerHeight));
        EXPECT_EQ(controller.Table().CurrentLevel(), expected[layer]);
    }

    // With smart peeling the table ignores the slicer's level.
    PowerTableController smart(5, nullptr);
    smart.SetSmartPeeling(true);
    smart.Table().ReloadTable(3);
    EXPECT_EQ(smart.Table().CurrentLevel(), 0);
}
