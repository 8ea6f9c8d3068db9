/*
 * Measures how far a box sticks out of the build volume and turns such measurements into text
 * lines for the user.
 */
#include "Controller/Scene/PlateReach.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "Common/Translation.h"
#include "Engine/Model/BoundingBox.h"

// Takes the worst of six sides: a box from -3 to 205 on an axis 200 long gives 3 below and 5
// above, so 5. Sides inside come out negative and lose to the starting 0.
double ReachPastVolume(const BoundingBox& box, const QVector3D& volume) {
    if (box.IsEmpty()) return 0.0;
    double reach = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        const double below = -double(box.GetMin()[axis]);
        const double above = double(box.GetMax()[axis]) - double(volume[axis]);
        // A side that is not a number reaches nowhere that can be told.
        if (std::isfinite(below)) reach = std::max(reach, below);
        if (std::isfinite(above)) reach = std::max(reach, above);
    }
    return reach;
}

QString ModelName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString PastPlateText(const QList<ModelPastPlate>& models, int maxNameLength) {
    const QString format = Translation::Instance()->GetText(QStringLiteral("M_MODEL_PAST_PLATE"));
    const QLocale locale;
    QStringList lines;
    for (const ModelPastPlate& model : models) {
        QString name = model.name;
        // The ellipsis counts towards the limit: at 24, a longer name keeps 23 characters. A limit
        // of 1 or less turns shortening off.
        if (maxNameLength > 1 && name.size() > maxNameLength)
            name = name.left(maxNameLength - 1) + QChar(0x2026);
        // Both values go in with one arg call, so a "%2" inside a file name is not taken for a
        // place to fill.
        lines << format.arg(name, locale.toString(model.reachMm, 'f', 2));
    }
    return lines.join(QLatin1Char('\n'));
}
