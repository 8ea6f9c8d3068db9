#include "Controller/Printer/PrinterSearching.h"

#include <QDebug>
#include <QStringList>

#include <memory>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Controller/Printer/ActionSync.h"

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
    if (connector == CONNECTOR_USB || connector == CONNECTOR_NETWORK) {
        found = SearchDevices(connector);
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

QList<SearchingResult> PrinterSearching::SearchDevices(int connector) {
    ActionSync* executor = binding_ ? binding_->GetExecutor() : nullptr;
    if (executor == nullptr) return {};
    // The search runs on the executor and owns what it fills: a search given
    // up on may still run. On the GUI thread the window keeps painting.
    auto found = std::make_shared<QList<SearchingResult>>();
    JovConnectWrapper* binding = binding_;
    const int timeoutMs = networkTimeoutMs_;
    const bool done = executor->Run(
        [found, binding, connector, timeoutMs] {
            // The device list, not the count query alone: only the list
            // opens each node and reads its identity, model and nickname.
            QStringList ids;
            if (binding->API_GetDeviceList(connector, ids, timeoutMs) != 0) return;
            for (int i = 0; i < ids.size(); ++i) {
                SearchingResult printer;
                printer.serialNumber = Field(*binding, connector, i, FIELD_SERIAL);
                printer.address = connector == CONNECTOR_USB
                                      ? printer.serialNumber
                                      : Field(*binding, connector, i, FIELD_ADDRESS);
                printer.type = TypeOfModel(Field(*binding, connector, i, FIELD_MODEL));
                printer.name = Field(*binding, connector, i, FIELD_NICKNAME);
                printer.connection = ConnectorType(connector);
                found->append(printer);
            }
        },
        timeoutMs + kExtraBoundMs, nullptr, ActionSync::GuiPump());
    if (!done) {
        qWarning() << "Printer search: no answer within" << timeoutMs + kExtraBoundMs << "ms";
        return {};
    }
    return *found;
}
