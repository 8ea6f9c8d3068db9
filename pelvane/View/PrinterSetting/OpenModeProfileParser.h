#pragma once
// Converts an open-mode profile into the power-table row of its printer
// family. The profile store that reads and decrypts profile files is not
// part of this build yet: every conversion reports the profile as
// unreadable, so a job with a profile ends with the profile error instead of
// printing with values it did not read.
#include <QList>
#include <QString>

class OpenModeProfileParser {
  public:
    explicit OpenModeProfileParser(int printerType) : printerType_(printerType) {}

    /// Row lengths of the family: 17 (Zerin 1.0A), 56 (Arvo150), 47 for the
    /// projector printers (the Arvo120 then appends three: 50).
    static int TableLength(int printerType);
    /// Writes the profile's values into table (and, for the Zerin 1.0A, the
    /// 7-entry extra list); false when the profile cannot be read.
    bool ProfileToTable(const QString& profilePath, QList<int>& table, QList<int>& extra) const;

  private:
    int printerType_;
};
