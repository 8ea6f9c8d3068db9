#include "Controller/Printer/PrinterControlRefactoring.h"

#include <QDebug>

#include "Common/JovConnectWrapper.h"

namespace {

int MapRawStatus(int raw) {
    switch (raw) {
        case -1:
            return PRINTER_STATUS_UNCONNECTED;
        case 0:
            return PRINTER_STATUS_IDLE;
        case 1:
        case 6:
        case 10:
            return PRINTER_STATUS_PRINTING;
        case 2:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 11:
            return PRINTER_STATUS_PAUSE;
        case 3:
            return PRINTER_STATUS_ERROR;
        case 12:
            return PRINTER_STATUS_FINISH;
        case 15:
            return PRINTER_STATUS_UPGRADING;
        default:
            return 6;
    }
}

}  // namespace

PrinterControlRefactoring::PrinterControlRefactoring(QObject* parent) : QObject(parent) {
    qRegisterMetaType<PrinterType>("PrinterType");
    qRegisterMetaType<SearchingResult>("SearchingResult");
}

void PrinterControlRefactoring::SetPrinter(const SearchingResult& record) {
    const PrinterType previous = printer_.type;
    printer_ = record;
    // No transport is wired yet, so no record leaves the facade connected.
    connected_ = false;
    if (record.type != previous) emit signalPrinterTypeChanged(record.type);
}

int PrinterControlRefactoring::UpdateFirmware(bool silent) {
    Q_UNUSED(silent);
    if (!connected_ || printer_.connection != CONNECTOR_USB) return FW_NOT_ON_USB;
    return FW_STATE_NOT_ALLOWED;
}

JovConnectWrapper* PrinterControlRefactoring::GetConnectWrapper() const {
    try {
        return &JovConnectWrapper::Instance();
    } catch (const char* error) {
        qWarning() << error;
    }
    return nullptr;
}

bool PrinterControlRefactoring::CheckConnection() {
    JovConnectWrapper* binding = GetConnectWrapper();
    int raw = -1;
    const bool answered = binding && binding->API_GetPrinterStatus(&raw) == 0;
    if (answered) {
        status_ = MapRawStatus(raw);
        ResinInfo info;
        if (binding->API_GetResinInfo2(&info.status, &info.remainPercent, info.color, &info.resinId,
                                       info.serialNumber) == 0)
            resinInfo_ = info;
    }
    const bool changed = answered != connected_;
    connected_ = answered;
    if (changed || !answered) emit signalConnectionChanged(answered);
    return answered;
}

int PrinterControlRefactoring::GetPrinterStatus() {
    if (!connected_) return PRINTER_STATUS_UNCONNECTED;
    return CheckConnection() ? status_ : PRINTER_STATUS_UNCONNECTED;
}
