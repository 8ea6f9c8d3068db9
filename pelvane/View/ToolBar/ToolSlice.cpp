/*
 * Shows the printer and the settings a job would be built with, and starts the build.
 * RefreshPrinterInfo fills the page from the printer control on each show, when the settings popup
 * closes and when the DCF file changes. Signals of the 3D view keep the slice button in step with
 * the scene: it depends on the models' position and is off while a job is being built. A click
 * first asks about unsupported models, then shows the progress bar and lets the view slice.
 */
#include "View/ToolBar/ToolSlice.h"

#include <QPointer>

#include "Common/JovConfigWrapper.h"
#include "Common/JovResinSettingsWrapper.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterType.h"
#include "Controller/Scene/SceneManager.h"
#include "Controller/Support/SupportData.h"
#include "Controller/Support/SupportMode.h"
#include "Controller/View3DControl.h"
#include "Engine/Model/ModelData.h"
#include "Engine/Model/ObjectIdList.h"
#include "Setting/PrinterSetting.h"
#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "View/ToolBar/ToolSliceRules.h"
#include "View/main_jov.h"
#include "ui_ToolSlice.h"

namespace {

// The libraries' lookups, with a missing library giving empty texts.
JovResinSettingsWrapper* ResinSettings() {
    try {
        // Instance may throw; the null given in that case makes ShowPrintSettings leave the resin
        // and quality texts empty.
        return &JovResinSettingsWrapper::Instance();
    } catch (...) {
        return nullptr;
    }
}

int AskWithMessageBox(const QString& title, const QString& message, const QString& yesText,
                      const QString& noText) {
    AskMessageBox box(title, QString(), message, AskMessageBox::YES | AskMessageBox::NO,
                      AskMessageBox::NO_ICON, nullptr);
    box.SetYesButtonText(yesText);
    box.SetNoButtonText(noText);
    // Blocks in an event loop of its own, so the scene can change before the answer is back.
    return box.Exec();
}

}  // namespace

ToolSlice::ToolSlice(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::ToolSlice>()), asker_(AskWithMessageBox) {
    ui_->setupUi(this);
    InitializeUi();
    // Has to be set before UpdateLanguage, which uses it without a test.
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this, &ToolSlice::UpdateLanguage);
    if (View3DControl* view = View()) {
        connect(view, &View3DControl::signalModelOutofBoundaryChanged, this,
                &ToolSlice::OnModelOutofBoundaryChanged);
        connect(view, &View3DControl::signalPreviewChanged, this, &ToolSlice::OnPreviewChanged);
        connect(view, &View3DControl::signalModelVisibleChanged, this,
                &ToolSlice::OnModelVisibleChanged);
        // The job build this page started ends: the button follows the scene again.
        connect(view, &View3DControl::signalJobBuildEnded, this, &ToolSlice::RefreshSliceButton);
    }
    // The callback outlives no page: a page that is gone refreshes nothing.
    PrinterSetting::Instance().SetDcfFileChangedCallback(
        [page = QPointer<ToolSlice>(this)](QString) {
            if (page) page->RefreshPrinterInfo();
        });
    UpdateLanguage();
}

// Stands here because deleting ui_ needs the full type from ui_ToolSlice.h.
ToolSlice::~ToolSlice() = default;

void ToolSlice::SetSettingsPopup(SettingsPopup popup) {
    // Either function may be empty; each is tested before it is called.
    popup_ = std::move(popup);
}

main_jov* ToolSlice::Window() const {
    return qobject_cast<main_jov*>(parentWidget());
}

View3DControl* ToolSlice::View() const {
    main_jov* window = Window();
    // Null when the parent is not the main window. The page then behaves as if there were no
    // printer and no scene.
    return window ? window->GetView3DControl() : nullptr;
}

void ToolSlice::InitializeUi() {
    MakeFramelessWithShadow(this, 15);
    connect(ui_->btn_ptrEdit, &QPushButton::clicked, this, &ToolSlice::OnBtnPrinterEdit_Clicked);
    connect(ui_->btn_sliceExecute, &QPushButton::clicked, this, &ToolSlice::OnBtnSlice_Clicked);
}

void ToolSlice::SetFonts() {
    const CustomFont& font = CustomFont::Instance();
    font.SetFont(ui_->label_Slice, CustomFont::Light, 14);
    for (QWidget* caption :
         std::initializer_list<QWidget*>{ui_->lb_MaterialT, ui_->lb_ResinT, ui_->lb_LayerHT,
                                         ui_->lb_QualityT, ui_->lb_ProfileT, ui_->lb_DCFT})
        font.SetFont(caption, CustomFont::Light, 12);
    for (QWidget* value : std::initializer_list<QWidget*>{
             ui_->btn_sliceExecute, ui_->btn_ptrEdit, ui_->lb_PrinterName, ui_->lb_Material,
             ui_->lb_Resin, ui_->lb_LayerH, ui_->lb_Quality, ui_->lb_Profile, ui_->lb_DCF})
        font.SetFont(value, CustomFont::Regular, 14);
    font.SetFont(ui_->lb_PastPlate, CustomFont::Regular, 10);
}

void ToolSlice::UpdateLanguage() {
    SetFonts();
    const auto caption = [this](const char* key) {
        return translation_->GetText(QLatin1String(key)) + QLatin1Char(':');
    };
    ui_->label_Slice->setText(translation_->GetText(QStringLiteral("W_SLICE")));
    ui_->lb_ResinT->setText(caption("L_RESIN"));
    ui_->lb_MaterialT->setText(caption("L_MATERIAL"));
    ui_->lb_LayerHT->setText(caption("L_LAYERHEIGHT"));
    ui_->lb_QualityT->setText(caption("L_QUALITY"));
    ui_->lb_ProfileT->setText(caption("L_PROFILE"));
    ui_->lb_DCFT->setText(caption("L_DCF"));
    ui_->btn_sliceExecute->setText(translation_->GetText(QStringLiteral("L_EXPORT")).toUpper());
    ui_->btn_ptrEdit->setText(translation_->GetText(QStringLiteral("B_EDIT")).toUpper());
    // The text about models past the plate is built in code, so it is made again here along with
    // the captions.
    ShowModelsPastPlate();
}

void ToolSlice::showEvent(QShowEvent*) {
    move(108, 57);
    // Settings may have changed while the page was hidden, so they are read again at each show.
    RefreshPrinterInfo();
}

void ToolSlice::hideEvent(QHideEvent*) {
    // The popup belongs to the page's edit button and does not stay open without it.
    if (popup_.hide) popup_.hide();
}

void ToolSlice::OnBtnPrinterEdit_Clicked(bool isCheck) {
    // isCheck is the state the toggle has after the click: down opens the popup, up closes it.
    if (isCheck) {
        if (popup_.show) {
            popup_.show();
        } else {
            // Nothing to open: the toggle does not stay down over nothing.
            ui_->btn_ptrEdit->setChecked(false);
        }
    } else if (popup_.hide) {
        popup_.hide();
    }
}

void ToolSlice::OnPopupFormVisibility(bool bVisible) {
    // Only closing matters: it releases the toggle and reloads the settings, which may have been
    // edited in the popup.
    if (bVisible) return;
    ui_->btn_ptrEdit->setChecked(false);
    RefreshPrinterInfo();
}

void ToolSlice::OnErrorOccurred(int code) {
    if (code != 0) emit signalErrorOccurred(code);
}

void ToolSlice::OnModelOutofBoundaryChanged(bool outside) {
    View3DControl* view = View();
    // A job this page started is still being built: the button stays off.
    ui_->btn_sliceExecute->setEnabled(!outside && !(view && view->IsJobBuilding()));
    ShowModelsPastPlate();
}

void ToolSlice::ShowModelsPastPlate() {
    View3DControl* view = View();
    // Without a view or a scene the list is empty, which also hides the label.
    const QList<ModelPastPlate> past =
        view && view->GetScene() ? view->GetScene()->ModelsPastPlate() : QList<ModelPastPlate>();
    ui_->lb_PastPlate->setText(PastPlateText(past));
    ui_->lb_PastPlate->setVisible(!past.isEmpty());
}

void ToolSlice::OnPreviewChanged(bool shown) {
    // The button is worked out again when the preview closes; opening it changes nothing here.
    if (!shown) RefreshSliceButton();
}

void ToolSlice::OnModelVisibleChanged(OBJECTTYPE type) {
    // Showing or hiding other kinds of objects has no effect on the button.
    if (type == OBJECTTYPE::MODEL) RefreshSliceButton();
}

void ToolSlice::RefreshPrinterInfo() {
    View3DControl* view = View();
    PrinterControlRefactoring* control = view ? view->GetPrinterControl() : nullptr;
    const int printerType = control ? control->GetPrinterType() : static_cast<int>(PRINTER_NONE);
    // Without a control, default settings are shown for PRINTER_NONE, so nothing from an earlier
    // printer remains on the page.
    ShowPrintSettings(printerType, control ? control->GetResinData() : ResinData());
    ui_->lb_PrinterName->setText(JovConfigWrapper::PrinterNameOf(printerType));
    ui_->lb_PrinterImage->setPixmap(
        PrinterSetting::GetPrinterThumbnail(printerType).pixmap(QSize(48, 64)));
    const ToolSliceRules::Rows rows = ToolSliceRules::RowsFor(printerType);
    ui_->frame_DCF->setVisible(rows.calibration);
    ui_->frame_Quality->setVisible(rows.quality);
    // Closes the refresh so that the button matches the scene as it is now.
    RefreshSliceButton();
}

void ToolSlice::ShowPrintSettings(int printerType, ResinData settings) {
    JovResinSettingsWrapper* resins = ResinSettings();
    ui_->lb_Material->setText(resins ? resins->GetResinName(settings.resinIndex) : QString());
    ui_->lb_Resin->setText(MaterialCodeToText(settings.materialCode));
    ui_->lb_LayerH->setText(ToolSliceRules::LayerHeightText(settings.layerHeight));
    ui_->lb_Quality->setText(
        resins ? resins->GetQualityText(settings.quality, printerType, settings.resin) : QString());
    // Comes from the printer settings, not from the settings passed in, which is why a change of
    // that file calls RefreshPrinterInfo.
    ui_->lb_DCF->setText(GetFileBaseName(PrinterSetting::Instance().GetDcfFileName()));
    ui_->lb_Profile->setText(settings.profilePath);
    // The profile row takes no room when no profile is set.
    ui_->frame_Profile->setVisible(!settings.profilePath.isEmpty());
}

void ToolSlice::RefreshSliceButton() {
    View3DControl* view = View();
    QList<bool> outside;
    if (view && view->GetScene()) {
        // Collects one entry for each model and skips objects of other types. With one model
        // inside and one outside the list holds false and true, and SliceEnabled decides from
        // that.
        for (const ModelInfo& info : view->GetScene()->GetModelMeshes(true))
            if (info.objectType == int(OBJECTTYPE::MODEL)) outside.append(info.outOfBoundary);
    }
    // Both conditions must hold. The build is checked here too, because a scene change during a
    // build would otherwise turn the button on again.
    ui_->btn_sliceExecute->setEnabled(ToolSliceRules::SliceEnabled(outside) &&
                                      !(view && view->IsJobBuilding()));
    ShowModelsPastPlate();
}

// True means go on, also when there is nothing to ask about: no view, no scene, or a tank type
// other than 0.
bool ToolSlice::ConfirmUnsupportedModels() {
    View3DControl* view = View();
    if (!view || !view->GetScene()) return true;
    const int tank = view->GetPrinterControl()->GetResinData().tankType;
    if (tank != 0) return true;
    for (const ModelInfo& info : view->GetScene()->GetModelMeshes(true)) {
        if (info.objectType != int(OBJECTTYPE::MODEL)) continue;
        // A model without an entry in the registry counts as unsupported, like one whose AUTO list
        // is empty.
        const SupportData* data = ObjectIdList::Find(SupportDataRegistry(), info.id);
        const bool supported = data && !data->GetSupportObjects(AUTO).isEmpty();
        if (!ToolSliceRules::AsksAboutSupports(tank, supported)) continue;
        // Asked separately for each such model: with two of them, a yes to the first brings up the
        // second question, while a no ends the whole click.
        const int answer = asker_(translation_->GetText(QStringLiteral("W_QueryBox")),
                                  translation_->GetText(QStringLiteral("M_TU_SUP_WARNING")),
                                  translation_->GetText(QStringLiteral("B_YES")),
                                  translation_->GetText(QStringLiteral("B_NO")));
        if (answer == AskMessageBox::NO) return false;
    }
    return true;
}

void ToolSlice::OnBtnSlice_Clicked() {
    View3DControl* view = View();
    // Never a second build over the one this page started.
    if (!view || view->IsJobBuilding()) return;
    if (!ConfirmUnsupportedModels()) return;
    // The question ran an event loop: the scene may have started a build meanwhile.
    if (view->IsJobBuilding()) return;
    // Shown before Slice, so the bar is already there when the build begins. Window is not tested
    // because View found its view through it.
    Window()->ShowProgressBar(SLICE, translation_->GetText(QStringLiteral("W_SLICE")),
                              translation_->GetText(QStringLiteral("L_SLICING")), 0, 100, true,
                              true);
    view->Slice();
    // Turns the button off while the build runs. If the build has already ended, the button
    // follows the scene at once.
    RefreshSliceButton();
}
