#pragma once
// One row of the printer list of the connection dialog.
#include <QMetaType>
#include <QString>

struct PrinterItemData {
    /// Display name of the printer model; turned back into a PrinterType
    /// with JovConfigWrapper::toPrinterType.
    QString modelName;
    QString nickName;
    /// Identifies the printer across the USB and the network results.
    QString serialNumber;
    bool wifiEnabled = false;
    bool usbEnabled = false;

    friend bool operator==(const PrinterItemData&, const PrinterItemData&) = default;
};
Q_DECLARE_METATYPE(PrinterItemData)

/// The item role under which a list row holds its PrinterItemData.
constexpr int kPrinterItemRole = Qt::UserRole + 1;
