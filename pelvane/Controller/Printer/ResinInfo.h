#pragma once

#include <QMetaType>
#include <QString>

/// The resin cartridge as the printer reports it.
struct ResinInfo {
    int status = 0;
    /// Remaining resin in percent.
    int remaining = 0;
    QString colour;
    /// Resin number of the resin library's text table; -1 unknown.
    int resinId = -1;
    QString serialNumber;

    friend bool operator==(const ResinInfo&, const ResinInfo&) = default;
};
Q_DECLARE_METATYPE(ResinInfo)
