#include "View/ToolStepRules.h"

#include <algorithm>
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

int LayerCount(double topMm, double layerHeightMm) {
    if (layerHeightMm == 0.0 || !std::isfinite(topMm) || !std::isfinite(layerHeightMm)) return 0;
    const double quotient = topMm / layerHeightMm;
    if (!(quotient > 0.0)) return 0;
    if (quotient >= 2147483647.0) return 2147483647;
    // A few units of the last place below a whole number are rounding noise
    // of the decimal millimetre values, not a missing layer.
    const double nearest = std::round(quotient);
    const double noise = 1e-9 * std::max(1.0, quotient);
    if (nearest - quotient >= 0.0 && nearest - quotient <= noise) return static_cast<int>(nearest);
    return static_cast<int>(std::floor(quotient));
}
