#pragma once
// The slicer binding with smart peeling: the plain argument line plus the
// limits of each peeling class (largest width, single and total area), one
// value per row of the resin's thresholds, each followed by ';'.
#include <QList>

#include "Jovvxn/SVGFile.h"
#include "Jovvxn/SvgFileParser.h"

/// One row of smart-peeling limits: maxWidth, maxSingleArea, maxTotalArea.
using SmartPeelingLimit = PeelingThreshold;

class SvgFile_SmartPeeling : public SVGFile {
  public:
    /// Throws "Failed to load slicer lib." when the slicer cannot be loaded.
    SvgFile_SmartPeeling(double layerHeight, const QList<SmartPeelingLimit>& limits);
    /// The same with the slicer at an absolute path (tests).
    SvgFile_SmartPeeling(double layerHeight, const QList<SmartPeelingLimit>& limits,
                         const QString& libraryPath);

    QString BuildArguments(double layerHeight, const QString& stlPath,
                           const QString& svgPath) const override;

  private:
    QList<SmartPeelingLimit> limits;
};
