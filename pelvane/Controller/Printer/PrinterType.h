#pragma once

#include <QMetaType>

/// A printer model as its index in the configuration library's model table.
/// PRINTER_NONE, no printer, lies outside the indices, so that a new model
/// takes the next free one. It is never stored: files, settings and the
/// libraries know a printer by its name, and no printer has none. What the
/// program decides by model is in the table of PrinterModels.h.
enum PrinterType : int {
    PRINTER_ZERIN_1_0 = 0,
    PRINTER_ZERIN_1_0A = 1,
    PRINTER_ARVO150 = 2,
    PRINTER_DURANO3400 = 3,
    PRINTER_ZERIN_ULTRAFINE = 4,
    PRINTER_ARVO120 = 5,
    PRINTER_BRISA100 = 6,
    PRINTER_VEMMO_TARSA_XS = 7,
    PRINTER_ARVO100 = 8,
    PRINTER_ZERIN_ULTRAFINE_ENGVER = 9,
    PRINTER_ZERIN_1_0A_ENGVER = 10,
    PRINTER_ARVO150_ENGVER = 11,
    PRINTER_NONE = -1,
};
Q_DECLARE_METATYPE(PrinterType)

/// How a printer is reached.
enum ConnectorType : int { CONNECTOR_USB = 0, CONNECTOR_NETWORK = 1, CONNECTOR_VIRTUAL = 3 };

/// Printer state as the printer reports it; -1 while not connected.
enum PrinterStatus : int {
    PRINTER_STATUS_UNCONNECTED = -1,
    PRINTER_STATUS_IDLE = 0,
    PRINTER_STATUS_PRINTING = 1,
    PRINTER_STATUS_PAUSE = 2,
    PRINTER_STATUS_ERROR = 3,
    PRINTER_STATUS_FINISH = 4,
    PRINTER_STATUS_UPGRADING = 5,
};
