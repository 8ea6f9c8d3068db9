#include "Setting/SettingKeys.h"

namespace {

QString PerPrinterName(int printerType, const char* suffix) {
    const QString word = PrinterModelWord(printerType);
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
    switch (printerType) {
        case 1:
            return QStringLiteral("Z10A");
        case 2:
            return QStringLiteral("ARVO150VR");
        case 4:
            return QStringLiteral("ZUF");
        case 5:
            return QStringLiteral("ARVO120VR");
        case 6:
            return QStringLiteral("BRISA100VR");
        case 8:
            return QStringLiteral("ARVO100VR");
        default:
            return QString();
    }
}

QString GetLastResinSelectedIndex(int printerType) {
    return PerPrinterName(printerType, "resinColor");
}

QString GetScalingX(int printerType) {
    return PerPrinterName(printerType, "printerScaleX");
}

QString GetScalingY(int printerType) {
    return PerPrinterName(printerType, "printerScaleY");
}
