/*
 * Builds the one-line text of a job's settings for the log as name:value pairs, leaving out the
 * file paths, the file version, reserved and dcf.
 */
#include "Jovvxn/VexanFileSettings.h"

#include "Common/JovConfigWrapper.h"
#include "Common/StringHelper.h"

QString VexanFileSettings::ToString() const {
    QString text;
    text += QStringLiteral("PrinterType:") + JovConfigWrapper::PrinterNameOf(printerType) +
            QLatin1Char(',');
    text += QStringLiteral("IsDcfMode:") + BoolToString(IsDcfMode) + QLatin1Char(',');
    text += QStringLiteral("IsLR:") + BoolToString(IsLR) + QLatin1Char(',');
    text += QStringLiteral("LSLN:") + QString::number(LSLN) + QLatin1Char(',');
    // A null resin name or mode is written as empty text.
    text += QStringLiteral("Resin_Name:") + QString::fromUtf8(resinName ? resinName : "") +
            QLatin1Char(',');
    text += QStringLiteral("Resin_Mode:") + QString::fromUtf8(resinMode ? resinMode : "") +
            QLatin1Char(',');
    text += QStringLiteral("QualityIndex:") + QString::number(qualityIndex) + QLatin1Char(',');
    text += QStringLiteral("MaterialIndex:") + QString::number(materialIndex) + QLatin1Char(',');
    // Six significant digits hide the float's widening: 0.05f is about 0.0500000007 as a double
    // and prints as 0.05.
    text += QStringLiteral("LayerHeight:") + QString::number(double(layerHeight), 'g', 6) +
            QLatin1Char(',');
    text += QStringLiteral("Tank:") + QString::number(tank) + QLatin1Char(',');
    text += QStringLiteral("ImageWidth:") + QString::number(imageWidth) + QLatin1Char(',');
    text += QStringLiteral("ImageHeight:") + QString::number(imageHeight) + QLatin1Char(',');
    // No comma is added from here on; a separator between the vectors can only come from
    // Vector3DToString.
    text += QStringLiteral("STL Scale:") + Vector3DToString(STLScale);
    text += QStringLiteral("Pos:") + Vector3DToString(Pos);
    text += QStringLiteral("Size:") + Vector3DToString(Size);
    return text;
}
