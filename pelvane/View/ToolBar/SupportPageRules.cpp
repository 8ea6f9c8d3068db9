/*
 * Works out what the support page's lists and sliders offer and how typed text acts on them.
 * Diameters are handled as whole tenths of a millimetre, trunk heights as whole millimetres. Typed
 * text is first read as an integer, then compared with the slider, and the outcome says whether
 * slider, text or both must be set. A top diameter's range depends on its base slider, so the base
 * value has to be known first.
 */
#include "View/ToolBar/SupportPageRules.h"

#include <algorithm>
#include <cmath>

#include "Common/ShownNumbers.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/Support/SupportMode.h"

namespace SupportPageRules {

namespace {
constexpr int kTankZqf = 0;

SliderLoad Load(int minimum, int maximum, double millimetres) {
    // The value is not bounded here: a stored size outside the range is passed on as it is.
    return {minimum, maximum, ToSliderValue(millimetres, 10)};
}
}  // namespace

// The same base can stand at different positions: L_BRIM is first for Av120 but second in the full
// list. A position therefore has meaning only together with its list, whereas BaseTypeFromText
// goes by the text.
QStringList BaseTypeKeys(int printerType, int tankType) {
    if (FamilyOf(printerType) == PrinterFamily::Av120) {
        if (tankType == kTankZqf) return {"L_BRIM"};
        return {"L_BRIM", "L_HONEYCOMB"};
    }
    if (FamilyOf(printerType) == PrinterFamily::Av150) return {"L_HONEYCOMB"};
    return {"L_TAIL", "L_BRIM", "L_HONEYCOMB"};
}

int BaseTypeFromText(const QString& text, const QString& honeycombText, const QString& brimText) {
    if (text == honeycombText) return 1;
    if (text == brimText) return 2;
    return 0;
}

QStringList DensityKeys() {
    return {"M_DENSITY_LOW", "M_DENSITY_MEDIUM", "M_DENSITY_HIGH"};
}

int RefilledPosition(int remembered, int newCount) {
    if (remembered < 0) return -1;
    // Position 2 in a list refilled with one entry falls back to 0; a negative position stays
    // "nothing chosen".
    return remembered >= newCount ? 0 : remembered;
}

int ToSliderValue(double millimetres, int stepsPerMm) {
    // Digits beyond a step are cut, not rounded: 1.25 mm at 10 steps gives 12.
    return int(std::trunc(millimetres * stepsPerMm));
}

QString DiameterText(int tenths) {
    return ShortestFieldText(tenths / 10.0);
}

namespace {
double ReadNumber(const QString& text) {
    // Text that is no number counts as 0 and then meets the same limits as a typed 0.
    return FieldNumber(text).value_or(0.0);
}
int Truncated(double value) {
    // Far beyond any slider; keeps the conversion defined.
    return int(std::trunc(std::clamp(value, -1e6, 1e6)));
}
}  // namespace

int TypedTenths(const QString& text) {
    // Multiplied before cutting, so "0.65" gives 6 rather than 0.
    return Truncated(ReadNumber(text) * 10.0);
}

int TypedMillimetres(const QString& text) {
    return Truncated(ReadNumber(text));
}

TypedOutcome ContactTyped(int typed, int sliderValue) {
    TypedOutcome outcome;
    int t = typed;
    if (t < kContactMinimum) {
        t = kContactMinimum;
        outcome.rewriteText = true;
    } else if (t > kContactMaximum) {
        t = kContactMaximum;
        outcome.rewriteText = true;
    }
    outcome.textValue = t;
    // Text and slider are judged apart: too large a number typed while the slider is at its
    // maximum rewrites only the text.
    if (t != sliderValue) {
        outcome.setSlider = true;
        outcome.sliderValue = t;
    }
    return outcome;
}

TypedOutcome BoundedTyped(int typed, int sliderValue, int sliderMinimum, int sliderMaximum, int low,
                          int high) {
    TypedOutcome outcome;
    // A number equal to the slider's value changes nothing, even outside low to high.
    if (typed == sliderValue) return outcome;
    outcome.setSlider = true;
    if (typed < low || typed > high) {
        // The replacement is the slider's own end, not low or high. With both ranges 10 to 40,
        // typing 55 sets slider and text to 40, and typing 5 sets them to 10.
        const int limit = typed < sliderMinimum ? sliderMinimum : sliderMaximum;
        outcome.sliderValue = limit;
        outcome.rewriteText = true;
        outcome.textValue = limit;
    } else {
        outcome.sliderValue = typed;
    }
    return outcome;
}

int SliderBound(int value, int minimum, int maximum) {
    // A maximum below the minimum moves the minimum down with it, as Qt does.
    return std::clamp(value, std::min(minimum, maximum), maximum);
}

SliderLoad ConeBaseLoad(double baseMm) {
    return Load(30, 100, baseMm);
}

SliderLoad ConeTopLoad(double topMm, int baseValue) {
    return Load(10, TopMaximumBelow(baseValue, CONE), topMm);
}

SliderLoad TrunkBaseLoad(double baseMm) {
    return Load(20, 50, baseMm);
}

SliderLoad TrunkTopLoad(double topMm, int baseValue) {
    return Load(10, TopMaximumBelow(baseValue, TREE), topMm);
}

SliderLoad BranchBaseLoad(double branchBaseMm, double trunkTopMm) {
    // A branch is at most as thick at its base as the trunk's top: 1.2 mm there gives a maximum of
    // 12.
    return Load(6, ToSliderValue(trunkTopMm, 10), branchBaseMm);
}

SliderLoad BranchTopLoad(double branchTopMm, int baseValue) {
    return Load(3, TopMaximumBelow(baseValue, TREEBRANCH), branchTopMm);
}

int TopMaximumBelow(int baseValue, int mode) {
    // In tenths, a top stays 0.3 mm below its base on branches and 1 mm elsewhere. At the smallest
    // trunk base, 20, the top's range shrinks to the single value 10.
    return mode == TREEBRANCH ? baseValue - 3 : baseValue - 10;
}

SliderLoad TrunkHeightLoad(const QList<ModelHeights>& selection, int floorTopMm) {
    float lowest = 999.0f;
    float highest = 0.0f;
    if (selection.isEmpty()) {
        highest = 999.0f;
    } else {
        for (const ModelHeights& model : selection) {
            lowest = std::min(lowest, model.bottom);
            highest = std::max(highest, model.top);
        }
    }
    // A selection reaching the ground or below counts as 2 mm up, which without floors gives a
    // half of 1, the slider's minimum. A lowest bottom of 5 and highest top of 40 give the range 1
    // to 40 and the value 2.
    if (lowest <= 0.0f) lowest = 2.0f;
    if (highest <= 0.0f) highest = lowest;
    const float half = (lowest - float(floorTopMm)) * 0.5f;
    return {1, int(std::trunc(highest)), int(std::trunc(half))};
}

int PageHeight(int titleHeight, const int headerHeights[4], int frameHeight) {
    int height = titleHeight + frameHeight;
    // The array's length is not checked by the compiler, so callers must pass at least four
    // heights.
    for (int i = 0; i < 4; ++i) height += headerHeights[i];
    return height;
}

}  // namespace SupportPageRules
