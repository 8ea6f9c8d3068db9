/*
 * Overwrites column 1 of a fetched row, unless it is too short.
 */
#include "Jovvxn/PowerTableAV100.h"

void PowerTableAV100::AdjustTable() {
    if (settings_.resinIndex == 5 && table_.size() > 1) table_[1] = 25;
}
