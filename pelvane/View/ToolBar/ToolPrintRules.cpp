/*
 * Turns the job's stored texts and numbers, together with the printer's type and status, into what
 * the print page shows. The functions keep no state and touch no widget, so ToolPrint can call
 * them in any order and as often as it likes.
 */
#include "View/ToolBar/ToolPrintRules.h"

#include <QStringList>

#include "Common/JovResinSettingsWrapper.h"
#include "Common/ShownNumbers.h"
#include "Controller/Printer/PrinterModels.h"

namespace ToolPrintRules {

void SplitResinText(const QString& text, QString& resinName, QString& material) {
    // "Dark Grey E2" gives three parts: the last becomes the material "E2", the rest is joined
    // again to "Dark Grey". "Grey" alone gives one part and an empty material.
    QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() < 2) {
        resinName = text;
        material.clear();
        return;
    }
    material = parts.takeLast();
    resinName = parts.join(QLatin1Char(' '));
}

QString QualityKey(int printerType, const QString& qualityText, const QString& material) {
    if (FamilyOf(printerType) == PrinterFamily::Z10A) {
        // The material is tested first, so "F1" with the quality text "1200" is ultrafine, not
        // fine.
        if (material == QLatin1String("F1")) return QStringLiteral("QUALITY_ULTRAFINE");
        if (qualityText == QLatin1String("1200")) return QStringLiteral("QUALITY_FINE");
        return QStringLiteral("QUALITY_STANDARD");
    }
    if (qualityText == QLatin1String("ultrafine")) return QStringLiteral("QUALITY_ULTRAFINE");
    if (qualityText == QLatin1String("good")) return QStringLiteral("QUALITY_FINE");
    return QStringLiteral("QUALITY_STANDARD");
}

QString TankText(const QString& text, const QString& zqfText) {
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    // "1" gives "TF" and "7" gives "Unknow", while "abc" or an empty text fails to convert and is
    // treated as 0.
    switch (ok ? number : 0) {
        case 0:
            return zqfText;
        case 1:
            return QStringLiteral("TF");
        default:
            return QStringLiteral("Unknow");
    }
}

bool QualityRowVisible(int printerType) {
    return FamilyOf(printerType) != PrinterFamily::Av150;
}

bool ShowsTank(int printerType) {
    return FamilyOf(printerType) == PrinterFamily::Av120;
}

bool PrintButtonEnabled(int printerStatus) {
    return printerStatus == 0;
}

QString ConnectionStyle(bool connected) {
    // SetConnectedText compares this text with the label's present style, so equal states must
    // give equal texts.
    return QStringLiteral("color: %1;")
        .arg(connected ? QLatin1String("#009933") : QLatin1String("#545454"));
}

QString LayerHeightText(double mm) {
    return JovResinSettingsWrapper::ShownLayerHeightText(mm);
}

QString VolumeText(float volume) {
    // Only the unit is added; the stored number is not converted.
    return ShortestFieldText(double(volume)) + QStringLiteral(" g");
}

QString ScalingText(float percent) {
    return ShortestFieldText(double(percent)) + QStringLiteral(" %");
}

QString SizeText(float mm) {
    return FieldText(double(mm), 2);
}

}  // namespace ToolPrintRules
