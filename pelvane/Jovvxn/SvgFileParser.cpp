#include "Jovvxn/SvgFileParser.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdint>

#include <polyclipping/clipper.hpp>

#include "Jovvxn/PolygonsToPixelConvertor.h"

namespace {

QList<QPointF> ParsePoints(const QString& text, double originX, double originY) {
    QList<QPointF> points;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        const QStringList xy = part.split(QLatin1Char(','), Qt::KeepEmptyParts);
        // A part without an x,y pair (an empty part, a lone number) is no point.
        if (xy.size() < 2) continue;
        points.append(QPointF(xy[0].toDouble() + originX, xy[1].toDouble() + originY));
    }
    return points;
}

ClipperLib::Path ToClipperPath(const QList<QPointF>& points) {
    ClipperLib::Path path;
    path.reserve(std::size_t(points.size()));
    for (const QPointF& p : points) {
        path.emplace_back(ClipperLib::cInt(std::trunc(p.x())), ClipperLib::cInt(std::trunc(p.y())));
    }
    return path;
}

// True when the outline passes threshold row k.
bool PassesThreshold(const ClipperLib::Path& path, double area, float totalArea,
                     const PeelingThreshold& row) {
    if (row.maxSingleArea > 0 && area > double(row.maxSingleArea)) return false;
    if (row.maxTotalArea > 0 && totalArea > float(row.maxTotalArea)) return false;
    ClipperLib::ClipperOffset offset(2.0, 0.25);
    offset.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths shrunk;
    offset.Execute(shrunk, -double(row.maxWidth / 2));
    return !(row.maxWidth > 0 && !shrunk.empty());
}

}  // namespace

bool SvgFileParser::IsSkippedLayer(const QDomElement& element, int& referenceHeight) const {
    const float z = element.attribute(QStringLiteral("z")).toFloat() * 10000.0f;
    const int height = int(std::floor(z));
    if (element.attribute(QStringLiteral("id")) == QLatin1String("layer0")) {
        referenceHeight = height;
        return false;
    }
    const std::int64_t d = std::int64_t(height) - referenceHeight;
    return d < std::int64_t(lowResolutionLimit) * 1000 && d % 1000 != 0;
}

bool SvgFileParser::ParseFile(const QString& path, double originX, double originY,
                              bool isLowResolution, QList<SvgLayer>& output) const {
    output.clear();
    if (!QFileInfo(path).isFile()) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QDomDocument document;
    if (!document.setContent(&file)) return false;
    int referenceHeight = 0;
    const QDomNodeList groups = document.elementsByTagName(QStringLiteral("g"));
    for (int g = 0; g < groups.size(); ++g) {
        const QDomElement element = groups.at(g).toElement();
        if (isLowResolution && IsSkippedLayer(element, referenceHeight)) continue;
        SvgLayer layer;
        layer.id = element.attribute(QStringLiteral("id"));
        layer.id.remove(QStringLiteral("layer"));
        layer.peelClass = element.attribute(QStringLiteral("FP")).toInt();
        layer.totalArea = element.attribute(QStringLiteral("TotalArea")).toFloat();
        layer.largestArea = element.attribute(QStringLiteral("LargestArea")).toFloat();
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            SvgPolygon polygon;
            polygon.fill = child.attribute(QStringLiteral("style")) == QLatin1String("fill: white")
                               ? QStringLiteral("white")
                               : QStringLiteral("black");
            polygon.points =
                ParsePoints(child.attribute(QStringLiteral("points")), originX, originY);
            layer.polygons.append(std::move(polygon));
        }
        output.append(std::move(layer));
    }
    return true;
}

bool SvgFileParser::Parse(const QStringList& paths, bool isLowResolution) {
    layers.clear();
    for (int i = 0; i < paths.size(); ++i) {
        // Every file needs its origin; one without is refused, not guessed.
        if (i >= modelOrigins.size()) return false;
        QList<SvgLayer> scratch;
        const QVector3D& origin = modelOrigins[i];
        if (!ParseFile(paths[i], double(origin.x()), double(origin.y()), isLowResolution, scratch))
            return false;
        for (int j = 0; j < scratch.size(); ++j) {
            if (j < layers.size()) {
                SvgLayer& merged = layers[j];
                merged.totalArea += scratch[j].totalArea;
                if (scratch[j].largestArea > merged.largestArea)
                    merged.largestArea = scratch[j].largestArea;
                merged.polygons.append(scratch[j].polygons);
            } else {
                layers.append(scratch[j]);
            }
        }
    }
    return true;
}

void SvgFileParser::ClassifyPeeling(const QList<PeelingThreshold>& thresholds) {
    const int n = int(thresholds.size());
    for (SvgLayer& layer : layers) {
        int a = n - 1;
        for (const SvgPolygon& polygon : layer.polygons) {
            const ClipperLib::Path path = ToClipperPath(polygon.points);
            const double area = ClipperLib::Area(path);
            for (int k = n - 1; k >= 0; --k) {
                if (!PassesThreshold(path, area, layer.totalArea, thresholds[k])) --a;
            }
        }
        layer.peelClass = a < 0 ? 0 : a;
    }
}

int SvgFileParser::GetPeelClass(int layer) const {
    return HasLayer(layer) ? layers[layer].peelClass : 0;
}

float SvgFileParser::GetLargestArea(int layer) const {
    return HasLayer(layer) ? layers[layer].largestArea : 0.0f;
}

float SvgFileParser::GetTotalArea(int layer) const {
    return HasLayer(layer) ? layers[layer].totalArea : 0.0f;
}

QList<SvgPolygon> SvgFileParser::GetLayerPolygons(int layer,
                                                  PolygonsToPixelConvertor* convertor) const {
    if (!HasLayer(layer)) return {};
    QList<SvgPolygon> copy = layers[layer].polygons;
    if (convertor != nullptr) convertor->Convert(copy);
    return copy;
}
