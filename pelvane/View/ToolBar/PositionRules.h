#pragma once
// The arithmetic of the position page's move, rotate and scale panels, apart
// from the widgets: field texts, slider positions, limits, comparisons in the
// display units, the spin box wrap and the scale steps. Lengths in mm unless
// a name says otherwise. No state; locale-independent.
#include <QString>
#include <QVector3D>
#include <QVector>

#include "Common/UnitConverter.h"

namespace PositionRules {

/// Two lengths closer than this (mm) count as equal.
constexpr double kToleranceMm = 0.009;

/// A length field's text: the length in the display units, 2 decimals.
QString LengthText(double mm, const UnitConverter& units);
/// A percentage field's text: factor × 100 with 1 decimal.
QString PercentText(double factor);

/// Whether newMm differs from currentMm by more than the tolerance; in inch
/// mode currentMm is first taken as the field shows it (inches, 2
/// decimals), so a typed value equal to the shown one changes nothing.
bool IsLengthChanged(double currentMm, double newMm, const UnitConverter& units);

// ---- Move ---------------------------------------------------------------------

/// The greatest lower corner per axis that keeps a selection of that extent
/// inside the platform; in z below the top of the next floor block when
/// there is one (nextFloorMm > 0), else below the platform height. Negative
/// when the selection is larger than the room.
QVector3D GreatestPositions(const QVector3D& platform, const QVector3D& selectionMin,
                            const QVector3D& selectionMax, int floorsBelowMm, int nextFloorMm);
/// A slider's maximum in hundredths of a mm: greatest × 100, truncated.
int SliderMaximum(float greatestMm);
/// A slider's value in hundredths of a mm: position × 100, rounded up.
int SliderValue(float positionMm);
/// Where a slider's target lower corner may go on its axis: the target, or
/// the place that puts the selection's upper side on the platform's side
/// when the target would carry it beyond.
double SliderTarget(double targetMm, double selectionMin, double selectionMax, double platformMm);
/// A typed lower corner brought into the slider's range (hundredths of mm).
double ClampToSlider(double positionMm, int sliderMinimum, int sliderMaximum);

// ---- Rotate -------------------------------------------------------------------

/// A typed angle within one turn, its sign kept (-450 → -90, 400 → 40).
int WrapTypedAngle(int degrees);
/// What a spin box change to value does on an axis whose stored angle is
/// storedDegrees: from ±359 any step other than to 0 first lands on 0
/// (snap, nothing turned yet); otherwise the axis turns by value − stored.
struct SpinStep {
    bool snapToZero = false;
    int turnDegrees = 0;
};
SpinStep SpinStepOf(int storedDegrees, int value);

// ---- Scale --------------------------------------------------------------------

/// Smallest size of an axis (mm) and the snap distance to the maximum.
constexpr float kMinimumSizeMm = 0.1f;
constexpr float kSnapMm = 0.015f;

struct SizeLimits {
    QVector3D maximum;
    QVector3D minimum;
};
/// Not uniform: the platform and 0.1 mm per axis. Uniform: the
/// proportional sizes whose smallest axis is 0.1 mm and that just fit the
/// platform. An axis of zero extent takes no part in the proportions (it
/// stays 0 in both); a selection without extent keeps the axis limits.
SizeLimits ComputeSizeLimits(const QVector3D& size, const QVector3D& platform, bool uniform);
/// A wanted size brought into [minimum, maximum]; within the snap distance
/// of the maximum it becomes the maximum.
float ClampSize(float targetMm, float minimumMm, float maximumMm);
/// The factors of one size change by ratio: above 10 in two steps (half the
/// ratio, then 2), otherwise in one.
QVector<double> ScaleSteps(double ratio);
/// The scale vector after one step of factor on axis (0 x, 1 y, 2 z): that
/// axis always, the others too when uniform.
QVector3D StepFactors(const QVector3D& factors, int axis, double factor, bool uniform);
/// size / unscaled per axis; 1 on an axis whose unscaled size is not above 0.
QVector3D ScaleOfSize(const QVector3D& size, const QVector3D& unscaled);

}  // namespace PositionRules
