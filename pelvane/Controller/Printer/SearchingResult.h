#pragma once

#include <QMetaType>
#include <QString>

#include "Controller/Printer/PrinterType.h"

/// One printer as the search or the printer control reports it.
struct SearchingResult {
    QString serialNumber;  ///< compared first
    PrinterType type = PRINTER_NONE;
    int connection = CONNECTOR_VIRTUAL;  ///< ConnectorType
    QString address;                     ///< USB device serial or IP address
    QString name;

    friend bool operator==(const SearchingResult&, const SearchingResult&) = default;
};
Q_DECLARE_METATYPE(SearchingResult)
