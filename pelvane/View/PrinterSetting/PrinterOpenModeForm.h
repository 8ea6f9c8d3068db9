#pragma once
// The open-mode profile editor page: a frameless window, centred on its
// parent, that lists the profiles of one printer model, shows the parameter
// groups of its family and reports every user action by a signal carrying
// the profile name. It holds no profile logic: PrinterOpenModePresenter
// reads and writes the profiles and pushes values back through the getters
// and setters, which move one group record at a time.
//
// The page is opened by creating it with a parent, creating its presenter
// and calling the presenter's ShowForm(); on closing it emits
// signalEditFinished with its current profile name.
//
// Field texts, the selection boxes' items and the range hints are shown in
// the desktop's locale and read in it or with a point (FieldNumber); a text
// that is no number reads as 0.
#include <QDoubleValidator>
#include <QIntValidator>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "Controller/Printer/OpenModeParams.h"
#include "View/PrinterSetting/QDoubleRangeValidator.h"
#include "View/ToolBar/PanelFields.h"

class QCloseEvent;
class QShowEvent;
class Translation;

namespace Ui {
class PrinterOpenMode;
}

class PrinterOpenModeForm : public QWidget {
    Q_OBJECT

  public:
    PrinterOpenModeForm(int printerType, QWidget* parent);
    ~PrinterOpenModeForm() override;

    /// Focus-in remembers a watched edit's text, focus-out puts it back into
    /// an emptied edit; wheel events on watched widgets are swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override;

    int GetPrinterType() const { return printerType_; }

    /// Replaces the list; the first name, or current when listed, becomes
    /// current and is loaded through signalProfileChanged. The damaged names
    /// are marked before any is loaded.
    void SetProfileList(const QStringList& names, const QString& current,
                        const QStringList& damaged = {});
    /// The current text of the profile list.
    /// The whole name of the current profile (the list shows long names
    /// elided).
    QString CurrentProfileName() const;
    /// Runs the new-profile name dialog modally.
    void ShowNewProfileDialog(bool cancelable);

    /// X and Y scale corrections in percent (width X, height Y).
    QSizeF GetScaleValues() const;
    /// Shown with one decimal.
    void SetScaleValues(QSizeF scale);

    DlpCuringValues GetCuringValues() const;
    /// Refills the power-level lists from the shares in force first.
    void SetCuringValues(DlpCuringValues values);
    DlpPeelingValues GetPeelingValues() const;
    void SetPeelingValues(DlpPeelingValues values);
    DlpAscendingValues GetAscendingValues() const;
    void SetAscendingValues(DlpAscendingValues values);
    DlpDescendingValues GetDescendingValues() const;
    void SetDescendingValues(DlpDescendingValues values);
    bool GetSmoothMode() const;
    void SetSmoothMode(bool on);

    Z10ACuringValues GetZ10ACuringValues() const;
    void SetZ10ACuringValues(Z10ACuringValues values);
    Z10APeelingValues GetZ10APeelingValues() const;
    void SetZ10APeelingValues(Z10APeelingValues values);

    AV150CuringValues GetAV150CuringValues() const;
    void SetAV150CuringValues(AV150CuringValues values);
    AV150PeelingValues GetAV150PeelingValues() const;
    void SetAV150PeelingValues(AV150PeelingValues values);

    /// Fills the nine speed boxes.
    void SetSpeedList(const QStringList& speeds);

    /// For a printer model without a profile format of its own: Save, New
    /// and Delete stay disabled and the bottom bar says why.
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return readOnly_; }
    /// Tells the user that the profile could not be written (a message box).
    void ShowSaveFailed(const QString& name);

    /// Marks a listed profile as damaged (or no longer): its list entry is
    /// drawn red and, while it is current, the bottom bar says so.
    void SetProfileDamaged(const QString& name, bool damaged);
    bool IsProfileDamaged(const QString& name) const;
    /// Tells the user that the profile cannot be read and is not used.
    void ShowProfileDamaged(const QString& name);
    /// Asks whether the damaged profile may be replaced by the values shown.
    bool ConfirmReplaceDamaged(const QString& name);
    /// Tells the user that a value lies outside its range and puts the focus
    /// into its field; key is the field's profile key.
    void ShowValueOutOfRange(const QString& key);

  signals:
    void signalVisibilityChanged(bool visible);
    /// The receiver sets success: true when it created the profile.
    void signalNewProfile(QString name, bool& success);
    void signalSaveProfile(QString name);
    void signalDeleteProfile(QString name);
    /// Empty when the list became empty.
    void signalProfileChanged(QString name);
    void signalReloadProfile(QString name);
    void signalEditFinished(QString name);

  public slots:
    void OnSaveProfile_Clicked();
    void OnResetProfile_Clicked();
    void OnNew_Clicked();
    void OnDelete_Clicked();

  private slots:
    void UpdateLanguage();
    void OnCreateNewProfile(QString name, bool& success);
    void CbProfile_CurrentIndexChanged(int index);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void SetupAppearance();
    void ApplyFonts();
    void SetupValidators();
    void SetupRangeHints();
    void FillPowerLevelLists();
    void FillSpeedLists(const QStringList& speeds);
    bool ConfirmDelete(const QString& name);
    void InstallEditFilters();
    void UpdateSaveEnabled();
    void UpdateStatusText();
    void MarkDamagedItem(int index, bool damaged);
    /// Adds a profile to the list, its name elided to the list's width.
    void AddProfileItem(const QString& name);
    /// The item of the profile named so; -1 for none.
    int ProfileIndexOf(const QString& name) const;

    int toolTipDurationMs_ = 3000;
    std::unique_ptr<Ui::PrinterOpenMode> ui_;
    int printerType_ = 0;
    Translation* translation_ = nullptr;
    FieldValidator decimalValidator_;
    QDoubleRangeValidator scaleValidator_;
    QIntValidator integerValidator_;
    QString rememberedText_;
    bool readOnly_ = false;
    QStringList damaged_;
    /// Set when a failure was already reported during a new-profile request.
    bool failureReported_ = false;
};
