/*
 * Hands out one layer's polygons as a copy, so converting them to pixels leaves the stored
 * millimetre outlines as they are.
 */
#include "Jovvxn/SvgLayer.h"

#include "Jovvxn/PolygonsToPixelConvertor.h"

QList<SvgPolygon> GetLayerPolygons(const SvgLayerList& layers, int index,
                                   PolygonsToPixelConvertor* convertor) {
    if (index < 0 || index >= layers.size()) return {};
    QList<SvgPolygon> copy = layers.at(index).polygons;
    if (convertor != nullptr) convertor->Convert(copy);
    return copy;
}
