#include "Controller/Printer/PrinterControlRefactoring.h"

#include <QDebug>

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
