/*
 * Decides from printer family, layer height, material and a configuration flag whether a job uses
 * low-resolution layers, and strips colons from texts.
 */
#include "Jovvxn/VexanFileRules.h"

#include <QStringList>

#include <cmath>

#include "Common/JovConfigWrapper.h"
#include "Controller/Printer/PrinterModels.h"

bool UseLowResolution(int printerType, double layerHeight, int materialCode, bool flag) {
    // The tolerance absorbs rounding in the height: 0.0504 counts as 0.05, while 0.03 matches
    // neither height.
    const bool height =
        std::fabs(layerHeight - 0.05) <= 0.001 || std::fabs(layerHeight - 0.025) <= 0.001;
    const bool printer = IsLaserFamily(PrinterModelOf(printerType).family);
    const bool material = materialCode != 4 && materialCode != 14;
    return height && printer && material && flag;
}

bool UseLowResolution(int printerType, double layerHeight, int materialCode) {
    bool flag = false;
    try {
        flag = JovConfigWrapper::Instance().IsUseLowResolToPrintForZ10A();
    } catch (...) {
        // Without the configuration library the flag reads as unset.
    }
    return UseLowResolution(printerType, layerHeight, materialCode, flag);
}

int GetLowResolutionLimit(int printerType) {
    return LowResolutionLayerLimit(PrinterModelOf(printerType).family);
}

// Empty parts join as nothing, so "A0::1B:" becomes "A01B", and text without a colon comes back
// unchanged.
QString StripColons(const QString& text) {
    return text.split(QLatin1Char(':'), Qt::KeepEmptyParts).join(QString());
}

std::string StripColons(const std::string& text) {
    return StripColons(QString::fromStdString(text)).toStdString();
}
