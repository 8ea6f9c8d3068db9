/*
 * Keeps the coefficients for printer type 5 at quality indexes 0 and 1 and finds them by linear
 * search. Build() must run first; until then each lookup warns and returns zeros.
 */
#include "Jovvxn/PowerTableSmartPeelingArgsTable.h"

#include <QDebug>

void PowerTableSmartPeelingArgsTable::Build() {
    entries_.clear();
    // Values fill SmartPeelingArea in declaration order, so reordering its members would shift
    // them. Total-area slopes are about half the largest-area ones: 200 x 3.333 - 244 and 100 x
    // 6.667 - 244 both give about 423 ms.
    entries_.append({5,
                     0,
                     {0.1, 430.0, 860.0, 6.667, 244.0, 10.582, 1314.8, 85.0, 28560.0, 3.333, 244.0,
                      5.291, 1314.8, 42.5, 28560.0}});
    entries_.append({5,
                     1,
                     {0.1, 430.0, 860.0, 14.444, 900.0, 14.706, 1847.1, 30.0, 7800.0, 7.222, 900.0,
                      7.353, 1847.1, 15.0, 7800.0}});
}

SmartPeelingArea PowerTableSmartPeelingArgsTable::GetSmartPeelingArea(int printerType,
                                                                      int qualityIndex) const {
    for (const Entry& entry : entries_) {
        if (entry.printerType == printerType && entry.qualityIndex == qualityIndex)
            return entry.area;
    }
    qWarning().noquote() << "PowerTableSmartPeelingArgsTable::GetSmartPeelingArea"
                         << QStringLiteral("[QualityIndex:%1] not found.").arg(qualityIndex);
    return SmartPeelingArea{};
}
