// The arithmetic of the move, rotate and scale panels: field texts, slider
// positions and limits, comparisons in inches, the spin box wrap, the size
// limits, the snap and the two steps above ×10. Each table runs again under
// a German locale, where the texts take the decimal comma.
#include "GermanDesktop.h"
#include "View/ToolBar/PositionRules.h"

#include <gtest/gtest.h>

#include <QDoubleValidator>
#include <QLineEdit>

#include "View/ToolBar/PanelFields.h"

using namespace PositionRules;

namespace {

UnitConverter Units(int units) {
    UnitConverter converter;
    converter.SetUnits(units);
    return converter;
}

void ExpectVector(const QVector3D& actual, const QVector3D& expected, float tolerance = 1e-4f) {
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(actual[axis], expected[axis], tolerance) << "axis " << axis;
}

void CheckFieldTexts() {
    struct Case {
        double mm;
        int units;
        const char* text;
    };
    const Case cases[] = {{12.5, 0, "12.50"}, {0.0, 0, "0.00"},         {0.004, 0, "0.00"},
                          {0.005, 0, "0.01"}, {25.4, 1, "1.00"},        {12.5, 1, "0.49"},
                          {63.5, 1, "2.50"},  {99999.0, 0, "99999.00"}, {-3.25, 0, "-3.25"}};
    // In the desktop's form.
    const auto shown = [](const char* text) {
        return QString(text).replace('.', QLocale().decimalPoint());
    };
    for (const Case& c : cases)
        EXPECT_EQ(LengthText(c.mm, Units(c.units)), shown(c.text))
            << c.mm << " in units " << c.units;
    EXPECT_EQ(PercentText(1.5), shown("150.0"));
    EXPECT_EQ(PercentText(0.3333), shown("33.3"));
    EXPECT_EQ(PercentText(15.0), shown("1500.0"));
}

void CheckLengthComparison() {
    struct Case {
        double current, wanted;
        int units;
        bool changed;
    };
    const Case cases[] = {
        {10.0, 10.008, 0, false},  // within the tolerance
        {10.0, 10.0091, 0, true},
        {10.0, 9.99, 0, true},
        // In inches the current length counts as the field shows it: 12.5 mm
        // shows as 0.49 in, which is 12.446 mm.
        {12.5, 12.446, 1, false},
        {12.5, 12.5, 1, false},
        {12.5, 0.50 * 25.4, 1, true},
        {12.5, 0.48 * 25.4, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsLengthChanged(c.current, c.wanted, Units(c.units)), c.changed)
            << c.current << " -> " << c.wanted << " in units " << c.units;
}

void CheckMoveLimits() {
    const QVector3D platform(64, 40, 120);
    // A 10 mm cube at (5, 5, 0) on the platform, no floors.
    ExpectVector(GreatestPositions(platform, {5, 5, 0}, {15, 15, 10}, 0, 0), {54, 30, 110});
    // On floor 1 (10 mm) with a 20 mm block 2 above: the top of block 2 is
    // the z limit, less the selection's height.
    ExpectVector(GreatestPositions(platform, {5, 5, 10}, {15, 15, 20}, 10, 20), {54, 30, 20});
    // A selection wider than the platform has no room on that axis.
    EXPECT_LT(GreatestPositions(platform, {0, 0, 0}, {80, 10, 10}, 0, 0).x(), 0.0f);

    struct SliderCase {
        float mm;
        int maximum, value;
    };
    const SliderCase sliders[] = {{54.0f, 5400, 5400},   {0.0f, 0, 0},
                                  {12.5f, 1250, 1250},   {0.004f, 0, 1},
                                  {12.345f, 1234, 1235}, {-16.0f, -1600, -1600}};
    for (const SliderCase& c : sliders) {
        EXPECT_EQ(SliderMaximum(c.mm), c.maximum) << c.mm;
        EXPECT_EQ(SliderValue(c.mm), c.value) << c.mm;
    }

    // A slider target that would carry the selection past the platform's
    // side stops where the upper side touches it.
    EXPECT_DOUBLE_EQ(SliderTarget(30.0, 5.0, 15.0, 64.0), 30.0);
    EXPECT_DOUBLE_EQ(SliderTarget(60.0, 5.0, 15.0, 64.0), 54.0);
    EXPECT_DOUBLE_EQ(SliderTarget(54.0, 5.0, 15.0, 64.0), 54.0);

    EXPECT_DOUBLE_EQ(ClampToSlider(100.0, 0, 5400), 54.0);
    EXPECT_DOUBLE_EQ(ClampToSlider(-2.0, 0, 5400), 0.0);
    EXPECT_DOUBLE_EQ(ClampToSlider(12.5, 0, 5400), 12.5);
}

void CheckRotate() {
    const std::pair<int, int> wraps[] = {{-450, -90}, {400, 40},    {360, 0}, {-725, -5},
                                         {359, 359},  {-999, -279}, {0, 0},   {90, 90}};
    for (const auto& [typed, shown] : wraps) EXPECT_EQ(WrapTypedAngle(typed), shown) << typed;

    struct SpinCase {
        int stored, value;
        bool snap;
        int turn;
    };
    const SpinCase spins[] = {
        {0, 1, false, 1},      {10, 9, false, -1},
        {359, -359, true, 0},   // a step up from 359 wraps, and lands on 0 first
        {359, 358, true, 0},    // a step down from 359 lands on 0 as well
        {359, 0, false, -359},  // the landing turns back by a whole 359
        {-359, 359, true, 0},  {-359, 0, false, 359},
    };
    for (const SpinCase& c : spins) {
        const SpinStep step = SpinStepOf(c.stored, c.value);
        EXPECT_EQ(step.snapToZero, c.snap) << c.stored << " -> " << c.value;
        EXPECT_EQ(step.turnDegrees, c.turn) << c.stored << " -> " << c.value;
    }
}

void CheckScaleLimits() {
    const QVector3D platform(64, 40, 120);
    // Not uniform: the platform and 0.1 mm per axis.
    SizeLimits limits = ComputeSizeLimits({10, 20, 5}, platform, false);
    ExpectVector(limits.maximum, platform);
    ExpectVector(limits.minimum, {0.1f, 0.1f, 0.1f});
    // Uniform: the smallest axis goes down to 0.1 mm, and the depth is what
    // first reaches the platform (40 / 20 = 2).
    limits = ComputeSizeLimits({10, 20, 5}, platform, true);
    ExpectVector(limits.minimum, {0.2f, 0.4f, 0.1f});
    ExpectVector(limits.maximum, {20, 40, 10});
    // A flat model keeps its flat axis at 0 and scales by the others.
    limits = ComputeSizeLimits({10, 20, 0}, platform, true);
    ExpectVector(limits.minimum, {0.1f, 0.2f, 0.0f});
    ExpectVector(limits.maximum, {20, 40, 0});
    // Without any extent the per-axis limits stand.
    limits = ComputeSizeLimits({0, 0, 0}, platform, true);
    ExpectVector(limits.maximum, platform);

    struct ClampCase {
        float target, minimum, maximum, result;
    };
    const ClampCase clamps[] = {
        {15.0f, 0.1f, 40.0f, 15.0f},   {0.0f, 0.1f, 40.0f, 0.1f},    {-3.0f, 0.1f, 40.0f, 0.1f},
        {50.0f, 0.1f, 40.0f, 40.0f},   {39.99f, 0.1f, 40.0f, 40.0f},  // within the snap
        {39.98f, 0.1f, 40.0f, 39.98f}, {0.1f, 0.1f, 40.0f, 0.1f},
    };
    for (const ClampCase& c : clamps)
        EXPECT_FLOAT_EQ(ClampSize(c.target, c.minimum, c.maximum), c.result) << c.target;
}

void CheckScaleSteps() {
    EXPECT_EQ(ScaleSteps(1.5), QVector<double>({1.5}));
    EXPECT_EQ(ScaleSteps(10.0), QVector<double>({10.0}));
    EXPECT_EQ(ScaleSteps(15.0), QVector<double>({7.5, 2.0}));
    EXPECT_EQ(ScaleSteps(0.5), QVector<double>({0.5}));

    ExpectVector(StepFactors({1, 1, 1}, 0, 1.5, true), {1.5f, 1.5f, 1.5f});
    ExpectVector(StepFactors({1, 2, 1}, 1, 0.5, false), {1, 1, 1});
    ExpectVector(StepFactors({2, 1, 1}, 2, 3.0, false), {2, 1, 3});

    ExpectVector(ScaleOfSize({15, 20, 5}, {10, 10, 10}), {1.5f, 2.0f, 0.5f});
    // An unscaled size of 0 (a flat mesh) or the empty box of an unknown
    // model gives no factor to divide by: it reads as 1.
    ExpectVector(ScaleOfSize({15, 0, 5}, {10, 0, -19999998.0f}), {1.5f, 1.0f, 1.0f});
}

void CheckFieldNumbers() {
    QLineEdit edit;
    FieldValidator validator;
    validator.setRange(0.0, 99999.0, 2);
    edit.setValidator(&validator);
    // The locale's decimal comma, where it has one; the point always.
    const bool comma = QLocale().decimalPoint() == QLatin1Char(',');
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    const Case cases[] = {{"0.5", true, 0.5},  {"12.5", true, 12.5}, {"99999", true, 99999},
                          {"", false, 0},      {".", false, 0},      {"100000", false, 0},
                          {"0,5", comma, 0.5}, {"abc", false, 0},    {"1e3", false, 0},
                          {"1.000", false, 0}, {"1.000,5", false, 0}};
    for (const Case& c : cases) {
        // Set as it would stand after typing: setText does not consult the validator.
        edit.setText(c.text);
        const std::optional<double> number = AcceptedNumber(&edit);
        EXPECT_EQ(number.has_value(), c.accepted) << c.text;
        if (number) {
            EXPECT_DOUBLE_EQ(*number, c.value) << c.text;
        }
    }
}

void CheckAll() {
    CheckFieldTexts();
    CheckLengthComparison();
    CheckMoveLimits();
    CheckRotate();
    CheckScaleLimits();
    CheckScaleSteps();
    CheckFieldNumbers();
}

}  // namespace

TEST(PositionRules, FieldTextsAndInchComparison) {
    CheckFieldTexts();
    CheckLengthComparison();
}

TEST(PositionRules, MoveLimitsAndSliderPositions) {
    CheckMoveLimits();
}

TEST(PositionRules, RotateWrapAndSnapLanding) {
    CheckRotate();
}

TEST(PositionRules, ScaleLimitsSnapAndSteps) {
    CheckScaleLimits();
    CheckScaleSteps();
}

TEST(PositionRules, FieldsAcceptOnlyWhatTheirValidatorAccepts) {
    CheckFieldNumbers();
}

TEST(PositionRules, AreTheSameUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckAll();
}
