#include "View/ToolBar/ToolSliceRules.h"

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
    return QString::number(mm, 'g', 6) + QStringLiteral(" mm");
}

}  // namespace ToolSliceRules
