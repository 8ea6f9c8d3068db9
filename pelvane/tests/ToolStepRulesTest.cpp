#include "View/ToolStepRules.h"

#include <gtest/gtest.h>

namespace {
struct LayerCase {
    double topMm;
    double layerHeightMm;
    int layers;
};

class LayerCountTable : public testing::TestWithParam<LayerCase> {};

TEST_P(LayerCountTable, FloorsTheQuotientWithoutLosingALayerToRounding) {
    const LayerCase c = GetParam();
    EXPECT_EQ(LayerCount(c.topMm, c.layerHeightMm), c.layers)
        << c.topMm << " / " << c.layerHeightMm;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerCountTable,
    testing::Values(LayerCase{10.0, 0.1, 100}, LayerCase{0.3, 0.1, 3}, LayerCase{0.7, 0.1, 7},
                    LayerCase{4.35, 0.05, 87}, LayerCase{10.05, 0.1, 100}, LayerCase{0.29, 0.1, 2},
                    LayerCase{0.0, 0.1, 0}, LayerCase{10.0, 0.0, 0}, LayerCase{-3.0, 0.1, 0},
                    LayerCase{120.0, 0.025, 4800},
                    // Model tops are floats, a little below the decimal.
                    LayerCase{double(0.7f), 0.1, 7}, LayerCase{double(2.3f), 0.1, 23},
                    LayerCase{double(10.7f), 0.1, 107}, LayerCase{double(25.3f), 0.1, 253},
                    LayerCase{double(4.35f), 0.05, 87}, LayerCase{double(199.95f), 0.05, 3999},
                    LayerCase{double(10.05f), 0.1, 100}, LayerCase{double(0.299f), 0.1, 2}),
    [](const testing::TestParamInfo<LayerCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST(ToolStepMask, FollowsSceneSelectionPreviewAndPrintReadiness) {
    struct Case {
        ToolStepState state;
        unsigned mask;
    };
    const Case cases[] = {
        {{}, 0b00001},                              // empty scene: open only
        {{false, false, 0, 0, 0, true}, 0b10001},   // plus print when a job is ready
        {{false, false, 2, 0, 0, false}, 0b01011},  // models: position and slice
        {{false, false, 2, 1, 0, false}, 0b01111},  // selection: support too
        {{true, false, 2, 1, 0, false}, 0b01110},   // support page open: no open step
        {{false, true, 2, 1, 1, true}, 0b10000},    // preview of an opened job
        {{false, true, 2, 1, 2, false}, 0b01000},   // preview of a sliced job: slice
    };
    for (const Case& c : cases) EXPECT_EQ(ToolStepMask(c.state), c.mask);
}

TEST(ToolStepMask, LayerControlsShowWithSupportPageOrPreview) {
    EXPECT_FALSE(LayerControlsVisible({}));
    EXPECT_TRUE(LayerControlsVisible({true, false, 0, 0, 0, false}));
    EXPECT_TRUE(LayerControlsVisible({false, true, 0, 0, 0, false}));
}
}  // namespace
