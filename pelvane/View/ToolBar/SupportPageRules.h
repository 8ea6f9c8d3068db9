#pragma once
// The support page's lists and number rules, without widgets: the base-type
// and density lists, the slider ranges each mode loads, the limits a typed
// value goes through, the trunk height a selection gives and the number
// texts. Diameters are held in tenths of a millimetre, the trunk height in
// whole millimetres; SupportSetting keeps millimetres.
#include <QList>
#include <QString>
#include <QStringList>

namespace SupportPageRules {

/// The range and value a slider is given, in this order.
struct SliderLoad {
    int minimum = 0;
    int maximum = 0;
    int value = 0;
};

/// Both contact diameter sliders, in tenths of a millimetre.
constexpr int kContactMinimum = 3;
constexpr int kContactMaximum = 13;
/// The highest number the page's line edits accept, and their decimals.
constexpr double kEditMaximum = 99.9;
constexpr int kEditDecimals = 1;

/// Keys of the base-type list for a printer type and the tank type of the
/// current print settings.
QStringList BaseTypeKeys(int printerType, int tankType);
/// The stored base type of a combo text: 1 honeycomb, 2 brim, otherwise 0.
int BaseTypeFromText(const QString& text, const QString& honeycombText, const QString& brimText);
/// Keys of the density list, low to high; its position is the density index.
QStringList DensityKeys();
/// The position a refilled combo returns to: a remembered -1 stays -1, a
/// position the new list no longer has gives the first item.
int RefilledPosition(int remembered, int newCount);

/// A stored length in mm as a slider value of the given steps per mm,
/// truncated toward zero.
int ToSliderValue(double millimetres, int stepsPerMm);
/// A diameter slider value as its line edit shows it, in the desktop's
/// locale ("0.8", "3", "1.5"; "0,8" on a German desktop).
QString DiameterText(int tenths);
/// A line edit's number, in the desktop's form or with a point; 0 for a
/// text that is no number. Diameters: tenths of a millimetre; the trunk
/// height: millimetres. Both truncated toward zero.
int TypedTenths(const QString& text);
int TypedMillimetres(const QString& text);

/// What a text slot does with a typed value t.
struct TypedOutcome {
    /// The value the slider is set to; nothing is set when false.
    bool setSlider = false;
    int sliderValue = 0;
    /// The line edit is rewritten with this value (in the pair's number form).
    bool rewriteText = false;
    int textValue = 0;
};
/// The contact pairs: t is raised to 3 or lowered to 13, and the edit shows
/// the limit; the slider takes t when it differs from its value.
TypedOutcome ContactTyped(int typed, int sliderValue);
/// The other pairs: t equal to the slider's value changes nothing; t outside
/// [low, high] sets the slider to its minimum (t below it) or else its
/// maximum and shows that; otherwise the slider takes t.
TypedOutcome BoundedTyped(int typed, int sliderValue, int sliderMinimum, int sliderMaximum, int low,
                          int high);
/// Where a slider with that range puts a value (Qt's bound).
int SliderBound(int value, int minimum, int maximum);

/// The cone sliders: base 30 to 100, top 10 to the bounded base value - 10.
SliderLoad ConeBaseLoad(double baseMm);
SliderLoad ConeTopLoad(double topMm, int baseValue);
/// Tree diameters in TREE: base 20 to 50, top 10 to base - 10.
SliderLoad TrunkBaseLoad(double baseMm);
SliderLoad TrunkTopLoad(double topMm, int baseValue);
/// Tree diameters in TREEBRANCH: base 6 to the trunk's top, top 3 to base - 3.
SliderLoad BranchBaseLoad(double branchBaseMm, double trunkTopMm);
SliderLoad BranchTopLoad(double branchTopMm, int baseValue);
/// The highest value the top slider keeps below a base value, by mode:
/// TREE and CONE base - 10, TREEBRANCH base - 3.
int TopMaximumBelow(int baseValue, int mode);

/// The bottom and top z (mm) of one selected model's world box.
struct ModelHeights {
    float bottom = 0.0f;
    float top = 0.0f;
};
/// The trunk-height slider for a selection standing on a floor whose top
/// is floorTopMm: minimum 1, maximum the highest top (truncated), value half
/// the gap between the floor top and the lowest bottom. A lowest point at 0
/// or below counts as 2; no model gives 999 for both.
SliderLoad TrunkHeightLoad(const QList<ModelHeights>& selection, int floorTopMm);

/// Height of the page: the title, the four headers and the shown settings
/// frame.
int PageHeight(int titleHeight, const int headerHeights[4], int frameHeight);

}  // namespace SupportPageRules
