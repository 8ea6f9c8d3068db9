#include "View/ToolBar/ToolSliceRules.h"

#include "Common/JovResinSettingsWrapper.h"

namespace ToolSliceRules {

Rows RowsFor(int printerType) {
    if (printerType == 5) return {true, true};
    if (printerType == 2) return {false, false};
    return {false, true};
}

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
