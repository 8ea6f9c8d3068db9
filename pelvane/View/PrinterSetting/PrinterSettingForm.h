#pragma once
// The print settings panel of the slice page: material, resin model, layer
// height, quality, tank and open-mode profile, and the smooth-edge and
// solid-object options. It keeps no settings of its own: it shows the lists
// of the settings model it is given, passes every change of a box to it,
// refills the boxes below and commits the choice on NEXT.
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "Controller/Printer/PrinterType.h"

class OnBoardingProcessPresenter;
class QComboBox;
class QMouseEvent;
class Translation;
struct ResinData;

namespace Ui {
class PrintSettings;
}

class PrinterSettingForm : public QWidget {
    Q_OBJECT

  public:
    /// Makes the profile editor form for a printer type as a child of
    /// parent and has onEditFinished called with the editor's profile name
    /// when it closes. Returns null when no editor can be made.
    using ProfileEditorFormFactory = std::function<QWidget*(
        int printerType, QWidget* parent, std::function<void(const QString&)> onEditFinished)>;

    /// parent: the main window, whose 3D view, busy overlay and slice page
    /// the panel uses (any other parent works without them).
    explicit PrinterSettingForm(QWidget* parent = nullptr);
    ~PrinterSettingForm() override;

    /// Stores the model (not owned) and fills every box from its current
    /// indices.
    void SetModel(OnBoardingProcessPresenter* model);
    /// signalErrorOccurred for a code other than 0.
    void ReportError(int code);

    /// The editor form maker used by the edit button; process-wide. The
    /// default (also for an empty factory) makes the profile editor form.
    static void SetProfileEditorFormFactory(ProfileEditorFormFactory factory);

  signals:
    void signalVisibilityChanged(bool visible);
    void signalApplySetting(bool isSolidMode, bool isSmoothMode);
    /// view: the new profile editor form; data: the model's current choice,
    /// valid only during the emission.
    void signalOpenModeFormShowing(QWidget* view, ResinData* data);
    void signalErrorOccurred(int code);

  public slots:
    void BtnNext_Clicked();
    void BtnGeneral_Clicked();
    void BtnAdvanced_Clicked();
    void BtnEditProfile_Clicked();
    void InfoLayerHeight_Clicked();
    void MoreInfo_Clicked();
    void OnPopupFormClose();
    void CbMaterial_CurrentIndexChanged(int index);
    void ResinModel_CurrentIndexChanged(int index);
    void LayerHeight_CurrentIndexChanged(int index);
    void Quality_CurrentIndexChanged(int index);
    void Profile_CurrentIndexChanged(int index);
    void Tank_CurrentIndexChanged(int index);
    void OnOpenModeEditFinished(const QString& name);
    void UpdateLanguage();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    /// The panel takes its own clicks, as the pages do: a click on an empty
    /// part of it never reaches the 3D view below.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    using TextOf = QString (OnBoardingProcessPresenter::*)(int) const;
    /// Clears the box, appends the model's texts and selects index (only
    /// when it is below the count, if belowCountOnly).
    void Fill(QComboBox* box, int count, TextOf text, int index, bool belowCountOnly = false);
    void FillResinModels(int index);
    void FillLayerHeights(int index);
    void FillQualities(int index);
    void FillTanks(int index);
    void FillProfiles(int index);
    int SelectedPrinterType() const;
    class main_jov* MainWindow() const;

    std::unique_ptr<Ui::PrintSettings> ui_;
    OnBoardingProcessPresenter* model_ = nullptr;
    int printerType_ = PRINTER_NONE;
    Translation* translation_;
};
