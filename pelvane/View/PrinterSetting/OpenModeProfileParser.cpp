#include "View/PrinterSetting/OpenModeProfileParser.h"

#include <QDebug>

int OpenModeProfileParser::TableLength(int printerType) {
    switch (printerType) {
        case 1:
            return 17;
        case 2:
            return 56;
        case 5:
            return 50;
        default:
            return 47;
    }
}

bool OpenModeProfileParser::ProfileToTable(const QString& profilePath, QList<int>& table,
                                           QList<int>& extra) const {
    Q_UNUSED(table);
    Q_UNUSED(extra);
    qWarning() << "Open-mode profile cannot be read:" << profilePath << "printer" << printerType_;
    return false;
}
