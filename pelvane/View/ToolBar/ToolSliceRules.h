#pragma once
// The rules of the slice page, apart from the widgets so that they can be
// checked alone.
#include <QList>
#include <QString>

namespace ToolSliceRules {

/// Which optional rows of the slice page show for a printer type.
struct Rows {
    bool calibration;  ///< frame_DCF
    bool quality;      ///< frame_Quality
};
/// The Arvo120 vR's family both rows, the Arvo150 vR's neither, every other
/// model (no printer included) the quality row only.
Rows RowsFor(int printerType);

/// The slice button is enabled exactly when at least one model is visible
/// and none of the visible models lies outside the build area (one flag per
/// visible model).
bool SliceEnabled(const QList<bool>& outOfBoundary);

/// Before slicing, a model is asked about when the ZQF tank (0) is chosen
/// and it has no automatic or manual supports.
bool AsksAboutSupports(int tankType, bool hasAutoOrManualSupports);

/// The layer height as the window shows it (JovResinSettingsWrapper).
QString LayerHeightText(double mm);

}  // namespace ToolSliceRules
