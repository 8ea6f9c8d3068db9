#pragma once
// Drives the print settings panel: owns the settings model it shows, loads
// it from the printer control at each showing, stores the panel's two
// options on NEXT, and hands the profile editor what it needs to open.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "Controller/Printer/PrinterType.h"

class OnBoardingProcessPresenter;
class PrinterControlRefactoring;
class PrinterSettingForm;
class QWidget;
struct ResinData;

/// What the profile editor's presenter is built from.
struct ProfileEditorRequest {
    /// The editor form that the panel made (the profile editor form).
    QWidget* form = nullptr;
    /// The resin library's power-table row of the current choice; empty when
    /// the library has none.
    std::vector<int> powerRow;
    int printerType = PRINTER_NONE;
    double layerHeightMm = 0.0;
    /// The tank of the choice; the Arvo120 vR's editor takes it.
    int tankType = 2;
    /// Stored profiles offered for editing.
    QStringList profileNames;
    QString profileName;
};

/// The editor's presenter (owned by the caller from then on; deleted
/// through QObject's virtual destructor) and how to show its editor.
struct ProfileEditorHandle {
    QObject* presenter = nullptr;
    std::function<void()> show;
};

class PrinterSettingPresenter : public QObject {
    Q_OBJECT

  public:
    /// Builds the editor's presenter for the request without showing the
    /// editor. A null presenter opens no editor.
    using ProfileEditorPresenterFactory =
        std::function<ProfileEditorHandle(const ProfileEditorRequest&)>;

    /// form and printerControl: not owned; both outlive the presenter.
    PrinterSettingPresenter(PrinterSettingForm* form, PrinterControlRefactoring* printerControl);
    ~PrinterSettingPresenter() override;

    /// Loads the printer control's printer and print settings into the
    /// model, fills the panel and shows it.
    void ShowForm();
    /// Hides the panel unless it is hidden already.
    void HideForm();

    OnBoardingProcessPresenter* Model() const { return model_; }
    QObject* OpenModePresenter() const { return openModePresenter_; }

    /// The editor presenter maker; process-wide. The default (also for an
    /// empty factory) makes the profile editor's presenter.
    static void SetProfileEditorPresenterFactory(ProfileEditorPresenterFactory factory);
    /// The request the editor of this choice gets (power row, type, profile
    /// names filtered as the printer type needs).
    static ProfileEditorRequest MakeProfileEditorRequest(QWidget* form, const ResinData& data,
                                                         int printerType);

  public slots:
    void OnOpenModeFormShowing(QWidget* view, ResinData* data);
    void OnApplySetting(bool isSolidMode, bool isSmoothMode);
    void OnErrorOccurred(int code);

  private:
    PrinterSettingForm* form_;
    PrinterControlRefactoring* printerControl_;
    QObject* openModePresenter_ = nullptr;
    OnBoardingProcessPresenter* model_;
};
