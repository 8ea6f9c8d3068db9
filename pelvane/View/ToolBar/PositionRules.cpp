/*
 * Converts between the millimetres of the scene and what the panels' fields and sliders hold, and
 * keeps wanted positions and sizes within their limits. Each function works from its arguments
 * alone. Slider numbers are hundredths of a millimetre, so a value read from a slider has to be
 * divided by 100 before it is used as a length.
 */
#include "View/ToolBar/PositionRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "View/ToolBar/PanelFields.h"

namespace PositionRules {

QString LengthText(double mm, const UnitConverter& units) {
    return FieldText(units.ToDisplayUnits(mm), 2);
}

QString PercentText(double factor) {
    return FieldText(factor * 100.0, 1);
}

bool IsLengthChanged(double currentMm, double newMm, const UnitConverter& units) {
    if (std::fabs(currentMm - newMm) <= kToleranceMm) return false;
    if (units.Units() != 1) return true;
    // In inches 10 mm shows as 0.39, which reads back as 9.906 mm. Typing 0.39 again is therefore
    // no change, although it lies 0.094 mm from the real value.
    const double shownMm =
        units.ToMillimeters(FieldNumber(LengthText(currentMm, units)).value_or(0));
    return std::fabs(shownMm - newMm) > kToleranceMm;
}

// ---- Move ---------------------------------------------------------------------

QVector3D GreatestPositions(const QVector3D& platform, const QVector3D& selectionMin,
                            const QVector3D& selectionMax, int floorsBelowMm, int nextFloorMm) {
    const QVector3D extent = selectionMax - selectionMin;
    // With 50 mm of floors below and a next floor of 60 mm the limit is 110, so a selection 20 mm
    // high may start at 90 at most.
    const float zLimit = nextFloorMm > 0 ? float(floorsBelowMm + nextFloorMm) : platform.z();
    return QVector3D(platform.x() - extent.x(), platform.y() - extent.y(), zLimit - extent.z());
}

int SliderMaximum(float greatestMm) {
    return int(greatestMm * 100.0f);
}

int SliderValue(float positionMm) {
    return int(std::ceil(positionMm * 100.0f));
}

double SliderTarget(double targetMm, double selectionMin, double selectionMax, double platformMm) {
    // On a 192 mm side, a selection from 30 to 50 sent to 180 would end at 200, so it goes to 172.
    // The lower side is not checked here.
    if (selectionMax + targetMm - selectionMin > platformMm)
        return platformMm - (selectionMax - selectionMin);
    return targetMm;
}

double ClampToSlider(double positionMm, int sliderMinimum, int sliderMaximum) {
    positionMm = std::min(positionMm, sliderMaximum / 100.0);
    // The minimum is applied last and wins when the maximum lies below it, as with a selection
    // larger than the platform.
    return std::max(positionMm, sliderMinimum / 100.0);
}

// ---- Rotate -------------------------------------------------------------------

int WrapTypedAngle(int degrees) {
    return degrees % 360;
}

SpinStep SpinStepOf(int storedDegrees, int value) {
    SpinStep step;
    if ((storedDegrees == 359 || storedDegrees == -359) && value != 0) {
        step.snapToZero = true;
        return step;
    }
    // From 359 to 0 this gives -359, the same orientation as one degree onwards.
    step.turnDegrees = value - storedDegrees;
    return step;
}

// ---- Scale --------------------------------------------------------------------

SizeLimits ComputeSizeLimits(const QVector3D& size, const QVector3D& platform, bool uniform) {
    const SizeLimits perAxis{platform, QVector3D(kMinimumSizeMm, kMinimumSizeMm, kMinimumSizeMm)};
    if (!uniform) return perAxis;
    float m = std::numeric_limits<float>::infinity();
    float f = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // Skipping flat axes also avoids a division by zero. For size 10, 20, 40 on a platform of
        // 100, 100, 200, m becomes 100 and f becomes 5: the limits are 0.1, 0.2, 0.4 and 50, 100,
        // 200.
        if (!(size[axis] > 0.0f)) continue;
        m = std::min(m, size[axis] / kMinimumSizeMm);
        f = std::min(f, platform[axis] / size[axis]);
    }
    if (!std::isfinite(m) || !std::isfinite(f)) return perAxis;
    return SizeLimits{size * f, size / m};
}

float ClampSize(float targetMm, float minimumMm, float maximumMm) {
    float c = targetMm;
    // Written as a negation so that NaN also ends at the minimum. The maximum is applied
    // afterwards and wins if the limits cross.
    if (!(c > minimumMm)) c = minimumMm;
    if (c > maximumMm) c = maximumMm;
    if (std::fabs(c - maximumMm) < kSnapMm) c = maximumMm;
    return c;
}

QVector<double> ScaleSteps(double ratio) {
    // The product of the steps stays the ratio: 30 becomes 15, then 2.
    if (ratio > 10.0) return {ratio * 0.5, 2.0};
    return {ratio};
}

QVector3D StepFactors(const QVector3D& factors, int axis, double factor, bool uniform) {
    QVector3D result = factors;
    for (int i = 0; i < 3; ++i)
        if (i == axis || uniform) result[i] = float(factors[i] * factor);
    return result;
}

QVector3D ScaleOfSize(const QVector3D& size, const QVector3D& unscaled) {
    QVector3D scale(1.0f, 1.0f, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        if (unscaled[axis] > 0.0f) scale[axis] = size[axis] / unscaled[axis];
    return scale;
}

}  // namespace PositionRules
