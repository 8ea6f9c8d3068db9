#pragma once
// Converts an open-mode profile into the power-table row of its printer
// family: the Zerin 1.0A (17 entries and a 7-entry extra list), the Arvo150
// (56) and the projector printers (47; the Arvo120 then appends its smooth
// mode and X and Y scale: 50). A row of another length is replaced by that
// many zeros first; entries the profile does not feed keep their values.
//
// A profile file holds, followed by a line feed, the Base64 text of an
// AES-128 (ECB, PKCS#7) encryption of a JSON object whose values are all
// strings. Only the reading that print-job production needs is here; the
// profile store and editor are their own subsystem.
#include <QJsonObject>
#include <QList>
#include <QString>

class OpenModeProfileParser {
  public:
    explicit OpenModeProfileParser(int printerType) : printerType_(printerType) {}

    /// Writes the values of the profile file at profilePath into table (and,
    /// for the Zerin 1.0A, extra); false when it cannot be read or holds no
    /// JSON object, the rows then keep what the length step left.
    bool ProfileToTable(const QString& profilePath, QList<int>& table, QList<int>& extra) const;

    /// The key of profile files; the built-in one unless set.
    static QString ProfileKey();
    static void SetProfileKey(const QString& key);
    /// The decrypted JSON object of a profile file; empty when there is none.
    static QJsonObject ReadProfile(const QString& path);

  private:
    int printerType_;
};
