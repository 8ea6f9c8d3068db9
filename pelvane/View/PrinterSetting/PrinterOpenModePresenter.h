#pragma once
// The logic of the open-mode profile editor: it answers the form's signals,
// reads and writes the profiles of the process-wide OpenModeData store,
// fills a new profile from the resin library's power-table row and deletes
// profile files. Each slot chooses its family routine by the printer type:
// 1 Zerin 1.0A, 2 Arvo150 vR, 5 Arvo120 vR, every other type the projector
// routines.
//
// A profile that cannot be read whole (CheckProfile) is listed as damaged:
// its values are never shown or used, the form shows the values of a new
// profile instead, and it is saved over only after the user confirms. No
// value outside its field's range is ever saved.
//
// A printer type without a profile format of its own (anything but 1, 2, 4,
// 5, 6 and 8) opens the form read-only: its profiles are shown, never
// written under another model's code. A profile that cannot be written is
// reported to the user and a new one is then not added to the list.
//
// Constructing a presenter sets the process-wide power-level shares for its
// printer type. GUI thread only; the connections to the form are direct.
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class PrinterOpenModeForm;

class PrinterOpenModePresenter : public QObject {
    Q_OBJECT

  public:
    /// The form is not owned. The power-table row is the resin library's row
    /// for the chosen material, resin, layer height and quality.
    PrinterOpenModePresenter(PrinterOpenModeForm* form, std::vector<int> powerTable,
                             int printerType, double layerHeightMm, QStringList profileNames,
                             QString currentProfile);
    /// Arvo120 vR: also the tank type the saved profiles belong to.
    PrinterOpenModePresenter(PrinterOpenModeForm* form, std::vector<int> powerTable,
                             int printerType, double layerHeightMm, int tankType,
                             QStringList profileNames, QString currentProfile);
    ~PrinterOpenModePresenter() override;

    void ShowForm();

    /// Whether profiles of this printer type have a format of their own.
    static bool HasOwnProfileFormat(int printerType);
    /// The model code a projector profile is saved under.
    static QString DlpModelCode(int printerType);
    /// Whether a new profile name is refused: it equals, in any letter case,
    /// an entry of the folder (any model's profile, ".", "..").
    static bool IsNameTaken(const QString& folder, const QString& name);
    /// The power-level shares (B, R, G) of a printer type.
    static void SharesOf(int printerType, int& b, int& r, int& g);

  signals:
    void signalErrorOccurred(int code);

  public slots:
    void OnVisibilityChanged(bool visible);
    void OnNewProfile(QString name, bool& success);
    void OnSaveProfile(QString name);
    void OnDeleteProfile(QString name);
    void OnProfileChanged(QString name);
    void OnReloadProfile(QString name);

  private:
    void LoadProfile(const QString& name);
    /// False when the file could not be written, or (outOfRangeKey_ set)
    /// when a value of the form is outside its range.
    bool SaveProfile(const QString& name);
    /// False, with outOfRangeKey_ set, for a record that may not be saved.
    template <class Record>
    bool InRange(const Record& record);
    /// Fills the form with the values of a new profile.
    void ApplyNewProfileValues();

    // One routine per step for every profile family; Family<Profile> in the
    // source holds what differs.
    /// Shows the stored profile; nothing when it cannot be read.
    template <class Profile>
    void LoadProfileOf(const QString& name);
    /// Writes the form's values; false as SaveProfile.
    template <class Profile>
    bool SaveProfileOf(const QString& name);
    /// Shows the values of a new profile from powerTable_, clamped to range.
    template <class Profile>
    void ApplyResinDefaultsOf();

    PrinterOpenModeForm* form_;
    std::vector<int> powerTable_;
    int printerType_;
    QString layerHeightText_;
    QString currentProfile_;
    int tankType_ = 2;
    QStringList profileNames_;
    /// The key of the value that stopped the last save.
    QString outOfRangeKey_;
    /// Damaged profiles the user was already told about.
    QStringList reportedDamaged_;
};
