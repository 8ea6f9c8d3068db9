/*
 * Pure functions that decide from plain values what the slice page shows and allows, with no
 * widget and no state of their own.
 */
#include "View/ToolBar/ToolSliceRules.h"

#include "Common/JovResinSettingsWrapper.h"
#include "Controller/Printer/PrinterModels.h"

namespace ToolSliceRules {

Rows RowsFor(int printerType) {
    const PrinterFamily family = FamilyOf(printerType);
    return {family == PrinterFamily::Av120, family != PrinterFamily::Av150};
}

// An empty list contains no true flag either, so emptiness needs its own test.
bool SliceEnabled(const QList<bool>& outOfBoundary) {
    return !outOfBoundary.isEmpty() && !outOfBoundary.contains(true);
}

bool AsksAboutSupports(int tankType, bool hasAutoOrManualSupports) {
    return tankType == 0 && !hasAutoOrManualSupports;
}

QString LayerHeightText(double mm) {
    return JovResinSettingsWrapper::ShownLayerHeightText(mm);
}

}  // namespace ToolSliceRules
