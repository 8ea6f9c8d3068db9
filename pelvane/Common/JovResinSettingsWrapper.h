#pragma once
// Binding of the resin settings library: resin lists, power rows and
// judge-level tables of the selected printer, and their display names.
#include <QList>
#include <QString>
#include <QStringList>

#include "Common/LibraryBinding.h"
#include "Controller/Printer/PrinterType.h"

class JovResinSettingsWrapper : public LibraryBinding {
  public:
    JovResinSettingsWrapper();

    /// Loads "libjovresinsettings.so" on first use; throws
    /// "jovresinsettings.dll: Failed to load library." when that fails.
    /// Never destroyed.
    static JovResinSettingsWrapper& Instance();

    /// Calls SetProfessional(professional) when the export exists.
    void SetProfessional(bool professional) const;

    /// Stores the PrinterType jovconfig gives for the name, then selects the
    /// printer in the library (the type is stored even without the export).
    void Set_printertype(const QString& printerModelName);
    /// The same with the name jovconfig gives for the type.
    void Set_printertype(int printerType);
    int PrinterType() const { return printerType_; }

    /// Appends every resin index the printer offers; the count, 0 without
    /// the export.
    int GetResinMaterialTypes(QList<int>& resins) const;
    /// Append the values not yet in the list.
    void GetResinTypes(int resin, QList<int>& materialCodes) const;
    void GetLayerHeightsAll(int resin, int materialCode, QList<double>& heights) const;
    /// Appends every allowed quality index.
    void GetPrintQuality(int resin, int materialCode, double layerHeight,
                         QList<int>& qualities) const;
    /// The library's row (owned by it until its next power-row call).
    const int* GetPowerTable_By_Idx(const QString& materialCodeName, int resinPosition,
                                    double layerHeight, int qualityPosition, int variant,
                                    int* count) const;
    /// Clears the four lists and fills them row by row; false without the
    /// export or when the library has no rows for the combination.
    bool GetThreshold(const QString& materialCodeName, const QString& resinKey, double layerHeight,
                      int qualityPosition, QList<int>& column1, QList<int>& column2,
                      QList<int>& column3, QList<int>& column4) const;
    /// The entry at index of the list the same call builds; -1 for an index
    /// outside it.
    int GetResinMaterialTypeAt(int index) const;
    int GetResinTypeAt(int resin, int index) const;
    int GetPrintQualityAt(int resin, int materialCode, double layerHeight, int index) const;

    /// Translated resin names of the stored printer type.
    QStringList GetResinNames(const QList<int>& resins) const;
    /// The name keys GetResinNames translates.
    QStringList ResinNameKeys(const QList<int>& resins) const;
    QString GetResinName(int position) const;
    QString GetResinNameInEnglish(int position) const;
    /// Translated text of a cartridge resin type on the stored printer type;
    /// empty for unknown types.
    QString GetResinText(int resinType) const;
    QString ResinTextKey(int resinType) const;
    /// The same on the given printer type (a printer's cartridge names its
    /// resin as that printer's resin rows do).
    QString GetResinText(int resinType, int printerType) const;
    static QString ResinTextKey(int resinType, int printerType);
    QString GetQualityText(int quality, int printerType, int materialCodeIndex) const;
    static QString QualityTextKey(int quality, int printerType, int materialCodeIndex);
    /// "%1 mm" in the general format, six significant digits, with a point:
    /// the key that profiles and rules match ("0.05 mm").
    static QString LayerHeightText(double height);
    /// The same as the window shows it, in the desktop's locale ("0,05 mm"
    /// on a German desktop).
    static QString ShownLayerHeightText(double height);
    /// The resin name a print job records (its English text, as
    /// GetResinNameInEnglish gives it) in the program's language: the text
    /// of the resin key whose English text it is, the printer type's own
    /// keys first; a name of no key is shown as recorded.
    static QString ShownResinName(const QString& recordedName, int printerType);

  private:
    int printerType_ = PRINTER_NONE;
};

/// The resin key of a resin index (0..24), "L_LAST" for 25, else "Unknow".
QString ResinKeyOf(int resin);
