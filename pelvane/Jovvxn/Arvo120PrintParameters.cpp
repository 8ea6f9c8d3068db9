/*
 * Gathers one layer's print parameters from the power table controller into a single structure.
 */
#include "Jovvxn/Arvo120PrintParameters.h"

#include "Jovvxn/PowerTableController.h"

Arvo120PrintParameters Arvo120PrintParameters::Of(PowerTableController& controller,
                                                  const QList<SvgLayer>* layers, int layer,
                                                  float layerHeightMm) {
    // Without a layer list, or with a layer outside it, class 0 is used.
    const int level =
        layers != nullptr && layer >= 0 && layer < layers->size() ? layers->at(layer).peelClass : 0;
    const PrintParameterDLP r = controller.GetPrintParameter(layer, level);
    Arvo120PrintParameters p;
    // Values count from 1 and the array from 0.
    for (int k = 1; k <= 11; ++k) p.first[std::size_t(k - 1)] = r.Value(k);
    p.downDistance = controller.GetDownDistance(layer, double(layerHeightMm));
    p.last = {r.Value(12), r.Value(13), r.Value(14), controller.GetScaleExponent()};
    return p;
}
