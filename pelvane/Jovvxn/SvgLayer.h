#pragma once
// The slicer's layers as the SVG layer parser holds them: one entry per
// slice, in layer order, with the slicer's peeling level, the largest island
// and total area (mm^2) and the polygons in build-plate millimetres.
#include <QList>
#include <QPointF>
#include <QString>

class PolygonsToPixelConvertor;

struct SvgPolygon {
    QList<QPointF> points;
    /// "white" for a solid region, "black" for a hole.
    QString style;
};

struct SvgLayer {
    int level = 0;
    float largestArea = 0.0f;
    float totalArea = 0.0f;
    QList<SvgPolygon> polygons;
};

using SvgLayerList = QList<SvgLayer>;

/// A copy of the polygons of layer index, mapped to pixels when a convertor
/// is given; empty for an index outside the list. The list is not changed.
QList<SvgPolygon> GetLayerPolygons(const SvgLayerList& layers, int index,
                                   PolygonsToPixelConvertor* convertor);
