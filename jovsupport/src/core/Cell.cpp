/*
 * Compares cells, settling emptiness first so an empty cell's other fields never count.
 */
#include "core/Cell.h"

namespace JovSupport {

bool operator==(const Cell& a, const Cell& b) {
    if (a.empty) return b.empty;
    if (b.empty) return false;
    return a.position == b.position && a.x == b.x && a.y == b.y && a.mark == b.mark;
}

}  // namespace JovSupport
