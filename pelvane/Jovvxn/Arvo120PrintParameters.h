#pragma once
// The 16 values the formatting library takes for one Arvo120 vR layer: the
// record of the layer at the slicer's level (or its smart-peeling level),
// the down distance and the scale exponent.
#include <QList>

#include <array>

#include "Jovvxn/SvgFileParser.h"

class PowerTableController;

struct Arvo120PrintParameters {
    /// Cure time, first lift speed code, distance (10^-4 mm) and wait, down
    /// speed code, pass-through value, down wait, second lift speed code,
    /// distance and wait, delay-off.
    std::array<int, 11> first{};
    /// 10^-4 mm.
    double downDistance = 0;
    /// Power, light flags, their second copy, scale exponent.
    std::array<int, 4> last{};

    /// layers may be null; a layer beyond them has level 0. layerHeightMm is
    /// the job's single-precision height.
    static Arvo120PrintParameters Of(PowerTableController& controller,
                                     const QList<SvgLayer>* layers, int layer, float layerHeightMm);
};
