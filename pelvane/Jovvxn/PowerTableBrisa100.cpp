/*
 * Patches one entry of the row when resinIndex is 5, leaving rows too short to hold it alone.
 */
#include "Jovvxn/PowerTableBrisa100.h"

void PowerTableBrisa100::AdjustTable() {
    if (settings_.resinIndex == 5 && table_.size() > 1) table_[1] = 26;
}
