#include "View/ToolStepRules.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

unsigned ToolStepMask(const ToolStepState& s) {
    unsigned mask = 0;
    if (!s.supportPageOpen && !s.printPreview) mask |= 1u << 0;
    if (!s.printPreview && s.visibleModels > 0) mask |= 1u << 1;
    if (!s.printPreview && s.selectedModels > 0) mask |= 1u << 2;
    if (s.printPreview ? s.printJobSource == 2 : s.visibleModels > 0) mask |= 1u << 3;
    if (s.printReady) mask |= 1u << 4;
    return mask;
}

bool LayerControlsVisible(const ToolStepState& s) {
    return s.supportPageOpen || s.printPreview;
}

namespace {
// 16 float steps relative to the quotient: a float top carries half a step
// of error, the transforms that made it a few more.
constexpr double kLayerCountTolerance = 16.0 * FLT_EPSILON;
}  // namespace

int LayerCount(double topMm, double layerHeightMm) {
    if (layerHeightMm == 0.0 || !std::isfinite(topMm) || !std::isfinite(layerHeightMm)) return 0;
    const double quotient = topMm / layerHeightMm;
    if (!(quotient > 0.0)) return 0;
    if (quotient >= 2147483647.0) return 2147483647;
    // Model tops are floats: 0.7 mm is stored as 0.69999999 mm, which would
    // lose its last layer. A quotient within a few float steps of a whole
    // number is that number.
    const double nearest = std::round(quotient);
    const double noise = kLayerCountTolerance * std::max(1.0, quotient);
    if (std::fabs(nearest - quotient) <= noise) return static_cast<int>(nearest);
    return static_cast<int>(std::floor(quotient));
}
