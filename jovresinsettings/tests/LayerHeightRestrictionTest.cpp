/*
 * Checks the minimum layer height that a printer's rule gives for a model's measure and height, a
 * resin and a material code. CreateLayerHeightRestriction picks the rule by printer index and
 * takes the model's sizes; the rule is then asked per resin and code. A result of 0.0 restricts
 * nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CatalogueIds.h"
#include "ILayerHeightRestriction.h"

using namespace JovResin;

TEST(LayerHeightRestriction, RulesGiveTheirMinimum) {
    struct Case {
        int printer;
        double measure;
        double height;
        int resin;
        int code;
        double minimum;
    };
    using namespace Resin;
    using namespace Code;
    // NaN compares false with every number, so a NaN size must reach no threshold and leave 0.0.
    const double nan = std::nan("");
    // Printer 0 needs both sizes for the top step: measure 6e7 gives 0.1 at height 150 but 0.05 at
    // height 100.
    const Case cases[] = {
        {0, 2e7, 150, L_CLEAR, A1, 0.0},  {0, 3e7, 150, L_CLEAR, A1, 0.05},
        {0, 6e7, 150, L_CLEAR, A1, 0.1},  {0, 6e7, 100, L_CLEAR, A1, 0.05},
        {0, nan, 150, L_CLEAR, A1, 0.0},  {1, 1, 60, L_CLEAR, A1, 0.05},
        {1, 1, 150, L_CLEAR, A1, 0.1},    {1, 1, 50, L_CLEAR, A1, 0.0},
        {1, 1, 150, L_CASTABLE, F1, 0.0}, {1, 1, nan, L_CLEAR, A1, 0.0},
        {2, 1, 80, L_CLEAR, A2, 0.05},    {2, 1, 80, L_BLACK, A2, 0.05},
        {2, 1, 80, L_CLEAR_D5, D5, 0.0},  {2, 1, 50, L_CLEAR, A2, 0.0},
        {11, 1, 80, L_WHITE, A2, 0.05},   {4, 1e9, 500, L_CLEAR, E1, 0.0},
        {3, 1e9, 500, L_CLEAR, A1, 0.0},
    };
    for (const auto& c : cases) {
        auto rule = CreateLayerHeightRestriction(c.printer, c.measure, c.height);
        EXPECT_EQ(rule->GetMinimumLayerHeight(c.resin, c.code), c.minimum)
            << c.printer << " " << c.measure << " " << c.height;
    }
}

TEST(LayerHeightRestriction, MeasuresOfOneRestrictNothing) {
    for (int printer = 0; printer < 12; ++printer) {
        auto rule = CreateLayerHeightRestriction(printer, 1.0, 1.0);
        EXPECT_EQ(rule->GetModelMinimumLayerHeight(), 0.0);
        for (int resin = 0; resin < 25; ++resin) {
            EXPECT_EQ(rule->GetMinimumLayerHeight(resin, Code::A2), 0.0);
        }
    }
}

TEST(LayerHeightRestriction, FactoryRefusesUnknownPrinters) {
    try {
        CreateLayerHeightRestriction(-1, 1, 1);
        ADD_FAILURE();
    } catch (const char* message) {
        // The thrown value is a C string, so its text is compared, not the pointer.
        EXPECT_STREQ(message, "PrintrType is not implemented.");
    }
}
