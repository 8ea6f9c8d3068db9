#pragma once
// One cell of the support base's grid.
#include <cstdint>

#include "core/RHVector3.h"

namespace JovSupport {

struct Cell {
    RHVector3 position;
    std::int32_t x = 0;  ///< column in the base grid
    std::int32_t y = 0;  ///< row in the base grid
    std::uint8_t mark = 0;
    bool empty = true;  ///< never given a position

    Cell() = default;
    Cell(const RHVector3& p, int x_, int y_) : position(p), x(x_), y(y_), mark(0), empty(false) {}
};

/// Two empty cells are equal; otherwise position (quantised), indices and mark.
bool operator==(const Cell& a, const Cell& b);

/// Sort keys of the base builder: the x index, and y * 1000 + x.
inline bool CellLessByX(const Cell& a, const Cell& b) {
    return a.x < b.x;
}
inline bool CellLessByRow(const Cell& a, const Cell& b) {
    return a.y * 1000 + a.x < b.y * 1000 + b.x;
}

}  // namespace JovSupport
