#pragma once
// What the support tip popups share: their label tables, the height rule of
// the measured tips and the placement beside the support page.
#include <QStringList>

#include <vector>

class QMovie;
class QObject;
class QWidget;
class Translation;

namespace TooltipTexts {

/// One label of a tip: its object name, text key and font (CustomFont kind,
/// pixel size).
struct Row {
    const char* label;
    const char* key;
    int fontKind;
    int pixelSize;
};

/// Sets the fonts of the rows' labels of tip, then their translated texts.
void Apply(QWidget* tip, const std::vector<Row>& rows, const Translation& translation);

/// The summed heights of the texts laid out with word wrap in a box of that
/// width (and 1000 pixels height), in the regular 12-pixel font.
int MeasuredHeight(const QStringList& texts, int width);
/// A tip's height from the measured texts: 310, or the sum plus 70 when the
/// sum is above 240.
int HeightForMeasured(int measuredSum);
/// The texts of those keys in the current language.
QStringList TextsOf(const std::vector<const char*>& keys, const Translation& translation);

/// Moves tip to the parent widget's position plus the offset.
void PlaceBesideParent(QWidget* tip, int dx, int dy);
/// The movie over a built-in animation, owned by owner (the tip that shows
/// it, so that it goes with it); format from the data.
QMovie* MakeMovie(const char* resource, QObject* owner);

}  // namespace TooltipTexts
