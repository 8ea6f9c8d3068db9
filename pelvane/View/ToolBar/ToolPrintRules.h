#pragma once
// The text rules of the print page, apart from the widgets so that they can
// be checked alone. Numbers are written in the desktop's locale, as the
// whole window shows them (ShownNumbers.h).
#include <QString>

/// The job information the print page shows; texts empty and numbers 0
/// until a job has been read.
struct PrintInfo {
    /// The job's resin text up to its last blank (all of it without one):
    /// the material's name, shown as the material.
    QString resinName;
    /// The job's resin text after its last blank, empty without one: the
    /// resin's code (such as "E2"), shown as the resin.
    QString material;
    /// The job's quality word.
    QString qualityText;
    /// The job's tank number as stored (decimal text), shown for type 5.
    QString tankText;
    double layerHeightMm = 0;
    int layerCount = 0;
    float xScalingPercent = 0;
    float yScalingPercent = 0;
    float volume = 0;
    float xSizeMm = 0;
    float ySizeMm = 0;
    float zSizeMm = 0;
    int printSeconds = 0;
};

namespace ToolPrintRules {

/// Splits the resin text at every single blank, empty parts kept: the
/// resin name is every part but the last joined by single blanks, the
/// material the last part when there are at least two parts.
void SplitResinText(const QString& text, QString& resinName, QString& material);

/// The text key of the quality a job shows on printer type printerType
/// (exact, case-sensitive comparisons): type 1 "QUALITY_ULTRAFINE" for the
/// material "F1", "QUALITY_FINE" for the quality text "1200"; other types
/// "QUALITY_ULTRAFINE" for "ultrafine", "QUALITY_FINE" for "good"; else
/// "QUALITY_STANDARD".
QString QualityKey(int printerType, const QString& qualityText, const QString& material);

/// The tank text of the number in text (a text that is no decimal number is
/// 0): 0 gives zqfText, 1 "TF", any other number "Unknow".
QString TankText(const QString& text, const QString& zqfText);

/// The quality row shows on every model but those of the Arvo150 vR's family.
bool QualityRowVisible(int printerType);
/// The Arvo120 vR's family shows the tank in the quality row.
bool ShowsTank(int printerType);
/// The print button is enabled exactly while the printer is idle (status 0).
bool PrintButtonEnabled(int printerStatus);
/// The style of the connection state: green while connected, the side
/// bar's grey of a printer that is not connected otherwise.
QString ConnectionStyle(bool connected);

/// The layer height as the window shows it (JovResinSettingsWrapper).
QString LayerHeightText(double mm);
/// At most 6 significant digits, then " g".
QString VolumeText(float volume);
/// At most 6 significant digits, then " %".
QString ScalingText(float percent);
/// Fixed, 2 decimals.
QString SizeText(float mm);

}  // namespace ToolPrintRules
