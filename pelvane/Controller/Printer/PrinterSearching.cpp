#include "Controller/Printer/PrinterSearching.h"

#include <QDebug>
#include <QStringList>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"

namespace {

enum DeviceField { FIELD_ADDRESS = 0, FIELD_SERIAL = 1, FIELD_MODEL = 2, FIELD_NICKNAME = 3 };

JovConnectWrapper* BindLibrary() {
    try {
        return &JovConnectWrapper::Instance();
    } catch (const char* message) {
        qWarning() << message;
    }
    return nullptr;
}

PrinterType TypeOfModel(const QString& model) {
    try {
        const int type = JovConfigWrapper::Instance().toPrinterType(model);
        if (type >= PRINTER_ZERIN_1_0 && type <= PRINTER_NONE) return PrinterType(type);
    } catch (const char* message) {
        qWarning() << message;
    }
    return PRINTER_NONE;
}

QString Field(JovConnectWrapper& binding, int connector, int index, int field) {
    QString text;
    binding.API_GetDeviceInfo(connector, index, field, text);
    return text;
}

}  // namespace

PrinterSearching::PrinterSearching() : PrinterSearching(BindLibrary()) {}

PrinterSearching::PrinterSearching(JovConnectWrapper* binding) : binding_(binding) {}

int PrinterSearching::GroupOf(int printerType) {
    switch (printerType) {
        case PRINTER_ZERIN_1_0:
        case PRINTER_ZERIN_1_0A:
        case PRINTER_ZERIN_ULTRAFINE:
            return 0;
        case PRINTER_TYPE_3:
        case PRINTER_TYPE_7:
            return 2;
        default:
            return printerType > PRINTER_ARVO100 ? 2 : 1;
    }
}

QList<SearchingResult> PrinterSearching::Search(int connector, int group) {
    QList<SearchingResult> found;
    if (connector == CONNECTOR_USB) {
        found = SearchUsb();
    } else if (connector == CONNECTOR_NETWORK) {
        found = SearchNetwork();
    } else {
        for (int type = PRINTER_ZERIN_1_0A; type <= PRINTER_TYPE_11; ++type) {
            SearchingResult virtualPrinter;
            virtualPrinter.type = PrinterType(type);
            virtualPrinter.connection = CONNECTOR_VIRTUAL;
            found.append(virtualPrinter);
        }
    }
    if (group == kAllGroups) return found;
    QList<SearchingResult> kept;
    for (const SearchingResult& printer : found)
        if (GroupOf(printer.type) == group) kept.append(printer);
    return kept;
}

QList<SearchingResult> PrinterSearching::SearchUsb() {
    QList<SearchingResult> found;
    if (binding_ == nullptr) return found;
    // The device list, not the count query alone: only the list opens each
    // node and reads its identity, model and nickname.
    QStringList ids;
    if (binding_->API_GetDeviceList(CONNECTOR_USB, ids, networkTimeoutMs_) != 0) return found;
    for (int i = 0; i < ids.size(); ++i) {
        SearchingResult printer;
        printer.serialNumber = Field(*binding_, CONNECTOR_USB, i, FIELD_SERIAL);
        printer.type = TypeOfModel(Field(*binding_, CONNECTOR_USB, i, FIELD_MODEL));
        printer.name = Field(*binding_, CONNECTOR_USB, i, FIELD_NICKNAME);
        printer.address = printer.serialNumber;
        printer.connection = CONNECTOR_USB;
        found.append(printer);
    }
    return found;
}

QList<SearchingResult> PrinterSearching::SearchNetwork() {
    QList<SearchingResult> found;
    if (binding_ == nullptr) return found;
    QStringList ids;
    if (binding_->API_GetDeviceList(CONNECTOR_NETWORK, ids, networkTimeoutMs_) != 0) return found;
    for (int i = 0; i < ids.size(); ++i) {
        SearchingResult printer;
        printer.serialNumber = Field(*binding_, CONNECTOR_NETWORK, i, FIELD_SERIAL);
        printer.address = Field(*binding_, CONNECTOR_NETWORK, i, FIELD_ADDRESS);
        printer.type = TypeOfModel(Field(*binding_, CONNECTOR_NETWORK, i, FIELD_MODEL));
        printer.name = Field(*binding_, CONNECTOR_NETWORK, i, FIELD_NICKNAME);
        printer.connection = CONNECTOR_NETWORK;
        found.append(printer);
    }
    return found;
}
