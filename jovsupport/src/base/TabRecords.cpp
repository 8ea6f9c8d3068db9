/*
 * Compares tab records by selected members; directionKey must match exactly, and designs ignore
 * flags, angle, count and tip.
 */
#include "base/TabRecords.h"

namespace JovSupport {

bool operator==(const TabPosResources& a, const TabPosResources& b) {
    return a.cell == b.cell && a.neighbourFlags == b.neighbourFlags &&
           a.directionKey == b.directionKey && a.cellCount == b.cellCount;
}

bool operator==(const TabDesign& a, const TabDesign& b) {
    return a.id == b.id && a.cell == b.cell;
}

}  // namespace JovSupport
