#pragma once
// The open-mode profile store: one file per profile, directly in one folder,
// named by the profile without extension. A file holds the Base64 text of
// the AES-128 (ECB, PKCS#7) encryption of a UTF-8 JSON object whose values
// are all strings (Qt's indented form), followed by one line feed. The key
// is the setting ProfileKeySettingName(), by default the built-in key.
//
// A profile name is a plain file name: not empty, not "." or "..", free of
// "/", "\" and NUL. Any other name is a profile that does not exist:
// readers find nothing and writers write nothing.
//
// Profiles are written to a hidden temporary file beside the target and
// renamed over it only when complete. Numbers are read and written with the C
// locale. The folder may be changed on the main thread while a print job
// reads profiles on its worker: every operation works on a copy of it.
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>

#include "Controller/Printer/OpenModeParams.h"
#include "Controller/Printer/PrinterType.h"

class OpenModeData {
  public:
    /// The store of the "Profiles" folder (created when missing).
    explicit OpenModeData(int printerType = 0);
    /// A store of the given folder, which is neither created nor checked.
    OpenModeData(int printerType, const QString& folder);
    OpenModeData(const OpenModeData& other);
    /// Re-initialises in place (the settings model does so for each chosen
    /// printer): OpenModeData::Instance() = OpenModeData(type).
    OpenModeData& operator=(const OpenModeData& other);

    /// The process-wide store (printer type 0, the "Profiles" folder).
    static OpenModeData& Instance();

    int GetPrinterType() const;
    void SetFolder(QString folder);
    QString GetFolder() const;

    /// The decrypted text of the file; empty when it cannot be read or
    /// decrypted.
    QString ReadEncryptedText(QString path) const;
    /// Encrypts and writes the file (temporary file, then rename). False when
    /// nothing was written; an old file is then left as it was.
    bool WriteEncryptedText(QString path, QString text) const;

    /// "0" for an empty text, "0" and "FALSE" in any case; "1" otherwise.
    static QString BoolTextToDigit(QString text);
    /// "1" for "TF", "0" for a text beginning with "ZQF", else the text.
    static QString TankCodeToDigit(QString text);

    /// The layer height text, tank digit and smooth-mode digit of a profile;
    /// the outputs keep their values when it cannot be read.
    void GetProfileSettings(QString name, QString& layerHeight, QString& tankType,
                            QString& smoothMode) const;
    /// Appends, in the folder's order of names ignoring case, the valid
    /// profiles (CheckProfile) of the printer type whose layer height
    /// contains layerHeightFilter (when not empty) and whose tank digit
    /// contains tankFilter (2: any tank). False only when the folder does not
    /// exist.
    bool GetFileList(QStringList& names, int printerType, QString layerHeightFilter,
                     int tankFilter) const;
    /// The "SX" and "SY" texts; ("0", "0") when the profile cannot be read or
    /// either is no number in its range.
    QPair<QString, QString> GetScale(QString name) const;

    /// Readers: false, and the record unchanged, when the profile yields no
    /// JSON object with members or is damaged: a value that is no JSON text,
    /// does not convert to its field's type (a finite number) or lies outside
    /// its field's range (RangeOf in OpenModeFields.h; a speed within the
    /// speed list's). Missing keys give 0, false or empty texts.
    bool ReadProfileZ10A(QString name, OpenModeParamZ10A& record) const;
    bool ReadProfileAV150(QString name, OpenModeParamAV150& record) const;
    bool ReadProfileZUF(QString name, OpenModeParamZUF& record) const;
    /// Also SmoothMode and TankType; XScale and YScale keep their values.
    bool ReadProfileAV120(QString name, OpenModeParamAV120& record) const;

    /// Writers: the record's ModelCode is not written but printerType's own
    /// code, the one GetFileList lists it by (WriteProfileZUF: modelCode).
    /// False when the file was not written.
    bool WriteProfileZ10A(QString name, OpenModeParamZ10A record,
                          int printerType = PRINTER_ZERIN_1_0A) const;
    /// Writes no grey-level scale.
    bool WriteProfileAV150(QString name, OpenModeParamAV150 record,
                           int printerType = PRINTER_ARVO150) const;
    bool WriteProfileZUF(QString name, OpenModeParamZUF record, QString modelCode) const;
    bool WriteProfileAV120(QString name, OpenModeParamAV120 record,
                           int printerType = PRINTER_ARVO120) const;

    enum class ProfileState {
        Valid,
        /// No such file, or a name that is no plain file name.
        Missing,
        /// The file is empty, too large or does not decrypt.
        Undecryptable,
        /// It decrypts to no JSON object with members.
        NotJson,
        /// A value is bad; key names the first.
        Damaged,
    };
    struct ProfileCheck {
        ProfileState state = ProfileState::Missing;
        QString key;
    };
    /// Whether the profile can be read whole by the family of the printer
    /// type (1 Zerin 1.0A, 2 Arvo150, 5 Arvo120, any other the projectors).
    ProfileCheck CheckProfile(QString name, int printerType) const;
    /// Appends, in folder order, the files that can be no good profile of the
    /// printer type: those that do not decrypt (empty ones included), and
    /// those naming its model code that are not valid for its family.
    /// GetFileList never lists them. False only when the folder is missing.
    bool GetDamagedFileList(QStringList& names, int printerType) const;
    /// The key of the first value of the record that a profile may not hold
    /// (as the readers judge it); empty when every value is valid.
    static QString OutOfRangeKey(const OpenModeParamZ10A& record);
    static QString OutOfRangeKey(const OpenModeParamAV150& record);
    static QString OutOfRangeKey(const OpenModeParamZUF& record);
    static QString OutOfRangeKey(const OpenModeParamAV120& record);
    /// Brings every number of the record into its field's range (a value
    /// that is not finite to the lower bound). Speeds are left as they are.
    static void ClampToRanges(OpenModeParamZ10A& record);
    static void ClampToRanges(OpenModeParamAV150& record);
    static void ClampToRanges(OpenModeParamZUF& record);
    static void ClampToRanges(OpenModeParamAV120& record);

    static bool IsProfileName(const QString& name);
    /// The file of a profile in the folder; empty for a name that is not a
    /// plain file name.
    QString ProfilePath(const QString& name) const;
    /// The model code of a printer type; empty for types without profiles.
    static QString ModelCodeOf(int printerType);
    /// The setting that holds the profile key, and the key in force.
    static QString ProfileKeySettingName();
    static QString DefaultProfileKey();
    static QString ProfileKey();

  private:
    QString Folder() const;

    mutable QMutex mutex_;
    int printerType_ = 0;
    QString folder_;
};
