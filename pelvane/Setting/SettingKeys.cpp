/*
 * Builds the names under which settings are stored: fixed names for program-wide settings and, for
 * a printer type, its model word with a suffix behind it.
 */
#include "Setting/SettingKeys.h"
#include "Controller/Printer/PrinterModels.h"

namespace {

QString PerPrinterName(int printerType, const char* suffix) {
    const QString word = PrinterModelWord(printerType);
    // The bare suffix is never returned: types without a model word would otherwise all share one
    // setting named "resinKey" or "printerScaleX".
    return word.isEmpty() ? QString() : word + QLatin1String(suffix);
}

}  // namespace

QString UnitsKey() {
    return QStringLiteral("Units");
}

QString PrivacyKey() {
    return QStringLiteral("Privacy");
}

QString AutoFeedBackKey() {
    return QStringLiteral("autoFeedBack");
}

QString DefaultModelKey() {
    return QStringLiteral("DefaultModel");
}

QString Arvo120DcfFileKey() {
    return QStringLiteral("ARVO120VRDcfFile");
}

QString PrinterModelWord(int printerType) {
    return QString::fromLatin1(PrinterModelOf(printerType).settingWord);
}

QString GetLastResinSelectedIndex(int printerType) {
    return PerPrinterName(printerType, "resinColor");
}

QString GetLastResinSelectedKey(int printerType) {
    return PerPrinterName(printerType, "resinKey");
}

QString GetScalingX(int printerType) {
    return PerPrinterName(printerType, "printerScaleX");
}

QString GetScalingY(int printerType) {
    return PerPrinterName(printerType, "printerScaleY");
}
