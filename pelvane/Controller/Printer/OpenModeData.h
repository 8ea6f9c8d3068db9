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
    /// Appends, in the folder's order of names ignoring case, the profiles of
    /// the printer type whose layer height contains layerHeightFilter (when
    /// not empty) and whose tank digit contains tankFilter (2: any tank).
    /// False only when the folder does not exist.
    bool GetFileList(QStringList& names, int printerType, QString layerHeightFilter,
                     int tankFilter) const;
    /// The "SX" and "SY" texts; ("0", "0") when the profile cannot be read.
    QPair<QString, QString> GetScale(QString name) const;

    /// Readers: false, and the record unchanged, when the profile yields no
    /// JSON object with members. Missing keys give 0, false or empty texts.
    bool ReadProfileZ10A(QString name, OpenModeParamZ10A& record) const;
    bool ReadProfileAV150(QString name, OpenModeParamAV150& record) const;
    bool ReadProfileZUF(QString name, OpenModeParamZUF& record) const;
    /// Also SmoothMode and TankType; XScale and YScale keep their values.
    bool ReadProfileAV120(QString name, OpenModeParamAV120& record) const;

    /// Writers: the record's ModelCode is not written but the family's code
    /// (WriteProfileZUF: modelCode). False when the file was not written.
    bool WriteProfileZ10A(QString name, OpenModeParamZ10A record) const;
    /// Writes no grey-level scale.
    bool WriteProfileAV150(QString name, OpenModeParamAV150 record) const;
    bool WriteProfileZUF(QString name, OpenModeParamZUF record, QString modelCode) const;
    bool WriteProfileAV120(QString name, OpenModeParamAV120 record) const;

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
