// The program's reader of the slicer's SVG layer files on arbitrary bytes:
// the file is read whole on one thread, in parallel by its groups, and with
// the outlines left in the file, and all three give the same layers (or all
// refuse the file); then the peeling classes and the pixel conversion run
// over them. The first byte picks the low-resolution filter (bit 0), the
// model's origin (bits 1-2) and the peeling thresholds (bits 3-7).
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVector3D>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "../FuzzSupport.h"
#include "Jovvxn/PolygonsToPixelConvertor.h"
#include "Jovvxn/SvgFileParser.h"
#include "QtQuiet.h"

namespace {

bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool SameOutlines(const QList<SvgPolygon>& p, const QList<SvgPolygon>& q) {
    if (p.size() != q.size()) return false;
    for (int k = 0; k < p.size(); ++k) {
        if (p[k].fill != q[k].fill || p[k].points.size() != q[k].points.size()) return false;
        for (int m = 0; m < p[k].points.size(); ++m) {
            if (!Same(p[k].points[m].x(), q[k].points[m].x()) ||
                !Same(p[k].points[m].y(), q[k].points[m].y()))
                return false;
        }
    }
    return true;
}

bool SameLayers(const SvgFileParser& one, const SvgFileParser& other) {
    if (one.GetLayerCount() != other.GetLayerCount()) return false;
    if (one.HasOutlines() != other.HasOutlines()) return false;
    for (int i = 0; i < one.GetLayerCount(); ++i) {
        const SvgLayer &a = one.GetLayers()[i], &b = other.GetLayers()[i];
        if (a.id != b.id || a.peelClass != b.peelClass || !Same(a.totalArea, b.totalArea) ||
            !Same(a.largestArea, b.largestArea))
            return false;
        QList<SvgPolygon> p, q;
        QVector<int> pStarts, qStarts;
        if (!one.OutlinesOf(i, p, pStarts) || !other.OutlinesOf(i, q, qStarts)) return false;
        if (pStarts != qStarts || !SameOutlines(p, q)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!jov::fuzz::kQtQuiet || size < 1) return 0;
    const QString path =
        QString::fromStdString(jov::fuzz::WriteInput("model0.svg", data + 1, size - 1));
    const bool lowResolution = data[0] & 1;
    static const QVector3D kOrigins[] = {{0, 0, 0}, {12.5f, 40, 0}, {-3, 7.25f, 2}, {1e6f, 0, 0}};
    const QVector3D origin = kOrigins[(data[0] >> 1) & 3];
    SvgFileParser whole, parallel, leftInFile;
    parallel.SetThreadCount(3);
    leftInFile.SetOutlinesLeftInFiles(true);
    bool read[3];
    SvgFileParser* parsers[] = {&whole, &parallel, &leftInFile};
    for (int i = 0; i < 3; ++i) {
        parsers[i]->SetModelOrigins({origin});
        read[i] = parsers[i]->Parse({path}, lowResolution);
    }
    if (read[0] != read[1] || read[0] != read[2]) std::abort();
    if (!read[0]) return 0;
    if (!SameLayers(whole, parallel) || !SameLayers(whole, leftInFile)) std::abort();
    const int t = data[0] >> 3;
    whole.ClassifyPeeling({{t, t * 10, t * 100}, {0, 5, 0}});
    const double lower[2] = {0, 0}, upper[2] = {120, 68}, offset[2] = {0.5, -0.25};
    PolygonsToPixelConvertor pixels(QSizeF(120, 68), QSize(384, 216), lower, upper, QSizeF(1, 1),
                                    QSizeF(1.01, 0.99), 2, offset);
    for (int i = 0; i < whole.GetLayerCount() && i < 8; ++i) {
        (void)whole.GetPeelClass(i);
        const QList<SvgPolygon> converted = whole.GetLayerPolygons(i, &pixels);
        if (converted.size() != whole.GetLayers()[i].polygons.size()) std::abort();
    }
    (void)whole.GetLayerPolygons(whole.GetLayerCount(), nullptr);
    return 0;
}
