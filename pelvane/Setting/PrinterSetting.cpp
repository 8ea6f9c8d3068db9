/*
 * Holds the chosen printer's settings in one shared object and looks up model data by printer
 * type. The scale moves between memory and the registry under keys that depend on printerType_, so
 * the type has to be set before LoadSetting or SaveSetting; changing it does not reload the scale.
 */
#include "Setting/PrinterSetting.h"

#include <QDebug>

#include "Common/JovConfigWrapper.h"
#include "Controller/Printer/PrinterModels.h"
#include "Setting/SettingKeys.h"

PrinterSetting& PrinterSetting::Instance() {
    static PrinterSetting* const instance = new PrinterSetting();
    return *instance;
}

void PrinterSetting::LoadSetting() {
    const QString keyX = GetScalingX(printerType_);
    const QString keyY = GetScalingY(printerType_);
    // One missing key is enough to skip both axes, here and in SaveSetting.
    if (keyX.isEmpty() || keyY.isEmpty()) {
        scale_ = QSizeF(1.0, 1.0);
        return;
    }
    const JovConfigWrapper& config = JovConfigWrapper::Instance();
    const QString x = config.getSettingsRegistry(keyX, QStringLiteral("1"));
    const QString y = config.getSettingsRegistry(keyY, QStringLiteral("1"));
    if (x == QLatin1String("0") || y == QLatin1String("0")) {
        qWarning().noquote() << QStringLiteral("PrinterSetting-> ScaleX: %1, ScaleY: %2").arg(x, y);
    }
    scale_ = QSizeF(x.toDouble(), y.toDouble());
}

void PrinterSetting::SaveSetting() const {
    const QString keyX = GetScalingX(printerType_);
    const QString keyY = GetScalingY(printerType_);
    if (keyX.isEmpty() || keyY.isEmpty()) {
        return;
    }
    const JovConfigWrapper& config = JovConfigWrapper::Instance();
    // Six significant digits survive: 1.0123456 is stored as "1.01235".
    config.setSettingsRegistry(keyX, QString::number(scale_.width(), 'g', 6));
    config.setSettingsRegistry(keyY, QString::number(scale_.height(), 'g', 6));
}

void PrinterSetting::SetDcfFileName(const QString& name) {
    if (name == dcfFileName_) {
        return;
    }
    // Stored before the callback runs, so a callback that reads GetDcfFileName gets the new name.
    dcfFileName_ = name;
    if (dcfChanged_) {
        dcfChanged_(name);
    }
}

QString PrinterSetting::PrinterThumbnailPath(int printerType) {
    return QString::fromLatin1(PrinterModelOf(printerType).thumbnail);
}

QIcon PrinterSetting::GetPrinterThumbnail(int printerType) {
    return QIcon(PrinterThumbnailPath(printerType));
}

float PrinterSetting::GetModelLiftHeight(int printerType) {
    return PrinterModelOf(printerType).liftHeightMm;
}
