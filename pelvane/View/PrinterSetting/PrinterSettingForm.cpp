/*
 * Drives a settings panel as a cascade of combo boxes over a model that holds the choice. A change
 * of material refills the resin models, these refill the layer heights, and these the qualities,
 * each refill working through the box's own change signal, so one selection can run several
 * handlers. The profile list is the exception: it is filled with signals blocked, because its
 * handler reaches back and sets layer height and tank. SetModel has to come first; until then the
 * box handlers return at once. The choice is committed on the confirm button, while profile
 * editing goes to a separate form whose end reports back here.
 */
#include "View/PrinterSetting/PrinterSettingForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QUrl>

#include <initializer_list>

#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/View3DControl.h"
#include "Jovvxn/ResinData.h"
#include "View/Fonts/CustomFont.h"
#include "View/OnBoardingProcessPresenter.h"
#include "View/PrinterSetting/PrinterOpenModeForm.h"
#include "View/main_jov.h"
#include "ui_PrinterSettingForm.h"

namespace {

// The sub-line and add-line rules strip the borders of the arrow buttons, and the page rules clear
// the track on both sides of the handle.
const char* const kThinScrollBar =
    "QScrollBar {\nborder:none;\n}\nQScrollBar::vertical {\nbackground-color: #ededed;\nwidth: "
    "6px;\nmargin: 6px 0px 6px 0px;\nborder-radius: 3px;\n}\nQScrollBar::handle:vertical "
    "{\nbackground-color: #6498c0;\nmin-height: 6px;\nborder-radius: "
    "3px;\n}\nQScrollBar::sub-line:vertical\n{\nborder: none;\n}\nQScrollBar::add-line:vertical\n{"
    "\nborder: none;\n}\nQScrollBar::add-page, QScrollBar::sub-page\n{\nbackground: none;\n}\n";

/// The profile editor form of the printer type.
QWidget* MakeProfileEditor(int printerType, QWidget* parent,
                           std::function<void(const QString&)> onEditFinished) {
    // The callback is stored in a connection whose context object is the editor itself, so it
    // lives as long as the editor and not as long as the panel that asked for it.
    auto* editor = new PrinterOpenModeForm(printerType, parent);
    QObject::connect(editor, &PrinterOpenModeForm::signalEditFinished, editor,
                     [onEditFinished = std::move(onEditFinished)](const QString& name) {
                         onEditFinished(name);
                     });
    return editor;
}

// Hands out a reference so that the setter can replace the factory in place. The function-local
// static is created on first use, so a factory can be set before any panel exists.
PrinterSettingForm::ProfileEditorFormFactory& EditorFactory() {
    static PrinterSettingForm::ProfileEditorFormFactory factory = MakeProfileEditor;
    return factory;
}

}  // namespace

void PrinterSettingForm::SetProfileEditorFormFactory(ProfileEditorFormFactory factory) {
    EditorFactory() = factory ? std::move(factory) : MakeProfileEditor;
}

PrinterSettingForm::PrinterSettingForm(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::PrintSettings>()) {
    // Creates the widgets, so it precedes every other use of ui_ in the constructor.
    ui_->setupUi(this);
    MakeFramelessWithShadow(this, 6);
    // The section handlers take the button's checked state as the section's state, so button and
    // frame have to start out in agreement.
    ui_->btn_AdvancedShow->setChecked(false);
    ui_->frame_Advanced->hide();
    setFixedSize(328, 481);
    ui_->btn_InfoLayerHeight->hide();

    connect(ui_->btn_PrinterNext, &QPushButton::clicked, this,
            &PrinterSettingForm::BtnNext_Clicked);
    connect(ui_->btn_GeneralShow, &QPushButton::clicked, this,
            &PrinterSettingForm::BtnGeneral_Clicked);
    connect(ui_->btn_AdvancedShow, &QPushButton::clicked, this,
            &PrinterSettingForm::BtnAdvanced_Clicked);
    connect(ui_->btn_EditProfile, &QPushButton::clicked, this,
            &PrinterSettingForm::BtnEditProfile_Clicked);
    connect(ui_->btn_InfoLayerHeight, &QPushButton::clicked, this,
            &PrinterSettingForm::InfoLayerHeight_Clicked);
    connect(ui_->btn_Moreinfo, &QPushButton::clicked, this, &PrinterSettingForm::MoreInfo_Clicked);
    // Names the int overload, since QComboBox in Qt 5 also has a currentIndexChanged that carries
    // the text.
    const auto changed = qOverload<int>(&QComboBox::currentIndexChanged);
    connect(ui_->cb_Material, changed, this, &PrinterSettingForm::CbMaterial_CurrentIndexChanged);
    connect(ui_->cb_ResinModel, changed, this, &PrinterSettingForm::ResinModel_CurrentIndexChanged);
    connect(ui_->cb_LayerHeight, changed, this,
            &PrinterSettingForm::LayerHeight_CurrentIndexChanged);
    connect(ui_->cb_Quality, changed, this, &PrinterSettingForm::Quality_CurrentIndexChanged);
    connect(ui_->cb_Profile, changed, this, &PrinterSettingForm::Profile_CurrentIndexChanged);
    connect(ui_->cb_Tank, changed, this, &PrinterSettingForm::Tank_CurrentIndexChanged);

    ui_->scrollArea->verticalScrollBar()->setStyleSheet(kThinScrollBar);
    // The two section heads are watched for clicks, the boxes for the wheel; eventFilter handles
    // both.
    for (QObject* watched :
         std::initializer_list<QObject*>{ui_->frame_General_Head, ui_->frame_Advanced_Head,
                                         ui_->cb_Material, ui_->cb_ResinModel, ui_->cb_LayerHeight,
                                         ui_->cb_Quality, ui_->cb_Tank, ui_->cb_Profile})
        watched->installEventFilter(this);

    // Has to be set before UpdateLanguage runs below, which reads its texts through this pointer.
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &PrinterSettingForm::UpdateLanguage);
    UpdateLanguage();
    ui_->frame_ReduceFacets->hide();
    ui_->frame_SmartPeeling->hide();
}

PrinterSettingForm::~PrinterSettingForm() = default;

// Null when the parent is missing or of another class, so callers test the result before using it.
main_jov* PrinterSettingForm::MainWindow() const {
    return qobject_cast<main_jov*>(parentWidget());
}

int PrinterSettingForm::SelectedPrinterType() const {
    return model_ ? static_cast<int>(model_->GetSelectedPrinter().type)
                  : static_cast<int>(PRINTER_NONE);
}

// Runs once from the constructor and again on each language change. The boxes get their font here,
// but their entries come from the model and are left as they are.
void PrinterSettingForm::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->lb_PrinterTitle, ui_->lb_General, ui_->lb_Material, ui_->lb_ResinModel,
             ui_->lb_LayerHeight, ui_->lb_Quality, ui_->lb_Tank, ui_->lb_Profile, ui_->lb_Advanced,
             ui_->lb_ReduceFacets, ui_->lb_SmartPeeling, ui_->lb_2ndGray, ui_->lb_SolidMode,
             ui_->cb_Material, ui_->cb_ResinModel, ui_->cb_LayerHeight, ui_->cb_Quality,
             ui_->cb_Tank, ui_->cb_Profile})
        fonts.SetFont(w, CustomFont::Regular, 14);
    fonts.SetFont(ui_->lb_3rdParty, CustomFont::Regular, 12);
    fonts.SetFont(ui_->btn_PrinterNext, CustomFont::Regular, 12);
    fonts.SetFont(ui_->btn_Moreinfo, CustomFont::Regular, 12, 0, true);

    const auto text = [this](const char* key) { return translation_->GetText(key); };
    const auto caption = [&text](const char* key) { return text(key) + ":"; };
    ui_->lb_PrinterTitle->setText(text("L_PRINTERSETTINGS"));
    ui_->lb_General->setText(text("L_GENRALSETTINGS"));
    ui_->lb_Material->setText(caption("L_MATERIAL"));
    ui_->lb_ResinModel->setText(caption("L_RESINMODEL"));
    ui_->lb_LayerHeight->setText(caption("L_LAYERHEIGHT"));
    ui_->lb_Quality->setText(text("L_QUALITY"));
    ui_->lb_Tank->setText(caption("L_TANK_TYPE"));
    ui_->lb_Profile->setText(caption("L_PROFILES"));
    ui_->lb_3rdParty->setText(text("L_3RD_WARNING"));
    ui_->lb_Advanced->setText(text("L_ADVANCEDSETTINGS"));
    ui_->lb_ReduceFacets->setText(text("L_REDUCEFACETS"));
    ui_->lb_SmartPeeling->setText(text("L_SMARTPEELING"));
    ui_->lb_2ndGray->setText(text("L_SMOOTH_EDGE"));
    ui_->lb_SolidMode->setText(text("L_SOLID_OBJECT"));
    ui_->btn_PrinterNext->setText(text("B_OK"));
}

void PrinterSettingForm::ReportError(int code) {
    if (code != 0) emit signalErrorOccurred(code);
}

// Filling the boxes

void PrinterSettingForm::Fill(QComboBox* box, int count, TextOf text, int index,
                              bool belowCountOnly) {
    // The box's signals stay live: clearing reports -1, which the handlers
    // ignore, and the first entry and the selection run the box's handler.
    box->clear();
    // The first entry added to an empty box becomes current, so the handler for row 0 runs inside
    // this loop, before the later texts are read. That handler may refill the boxes further down,
    // but it must not change the list being added here, whose count is already fixed.
    for (int i = 0; i < count; ++i) box->addItem((model_->*text)(i));
    // An index past the end would leave the box without a selection. With belowCountOnly, row 0
    // stays selected instead: for count 2 and index 3 the call is skipped.
    if (!belowCountOnly || index < count) box->setCurrentIndex(index);
}

void PrinterSettingForm::FillResinModels(int index) {
    Fill(ui_->cb_ResinModel, model_->GetResinModelCount(),
         &OnBoardingProcessPresenter::GetResinModelText, index);
}

void PrinterSettingForm::FillLayerHeights(int index) {
    Fill(ui_->cb_LayerHeight, model_->GetLayerHeightCount(),
         &OnBoardingProcessPresenter::GetShownLayerHeightText, index);
}

void PrinterSettingForm::FillQualities(int index) {
    Fill(ui_->cb_Quality, model_->GetQualityCount(), &OnBoardingProcessPresenter::GetQualityText,
         index);
}

// A tank index that does not fit the list falls back to the first tank, and the whole row
// disappears when the model offers no tanks.
void PrinterSettingForm::FillTanks(int index) {
    const int count = model_->GetTankCount();
    Fill(ui_->cb_Tank, count, &OnBoardingProcessPresenter::GetTankText, index, true);
    ui_->frame_Tank->setVisible(count >= 1);
}

void PrinterSettingForm::FillProfiles(int index) {
    const int count = model_->GetProfileCount();
    {
        // Without the blocker, adding the first profile would run Profile_CurrentIndexChanged,
        // which selects that profile in the model and overwrites layer height and tank. Callers
        // therefore get a selected row but none of the handler's effects.
        const QSignalBlocker blocker(ui_->cb_Profile);
        Fill(ui_->cb_Profile, count, &OnBoardingProcessPresenter::GetProfileName, index);
    }
    ui_->cb_Profile->setEnabled(count > 0);
    ui_->btn_EditProfile->setEnabled(count > 0);
}

// A null model leaves the boxes filled as they were, but their handlers then ignore every change.
void PrinterSettingForm::SetModel(OnBoardingProcessPresenter* model) {
    model_ = model;
    if (!model_) return;
    // The fills move the model's indices on their way; these are the ones to
    // end on.
    const int material = model_->GetMaterialIndex();
    // Read before the first fill, because filling the materials already runs the cascade and
    // resets the indices below it.
    const int resinModel = model_->GetResinModelIndex();
    const int layerHeight = model_->GetLayerHeightIndex();
    const int quality = model_->GetQualityIndex();
    const int profile = model_->GetProfileIndex();
    const int tank = model_->GetTankIndex();

    Fill(ui_->cb_Material, model_->GetMaterialCount(), &OnBoardingProcessPresenter::GetMaterialName,
         material);
    // The order runs from the top of the cascade down, as each fill resets the boxes below it.
    // With resin model 1 saved, this fill runs the handler for row 0 and then for row 1, and both
    // times the last layer height gets selected; only the next fill puts the saved layer height
    // back.
    FillResinModels(resinModel);
    FillLayerHeights(layerHeight);
    FillQualities(quality);
    FillTanks(tank);
    FillProfiles(profile);
    ui_->ck_2ndGray->setEnabled(model_->IsSmoothModeAvailable());
    // Kept for the edit button, which opens the editor for the printer type found here and does
    // not ask the model again.
    printerType_ = SelectedPrinterType();
}

// The cascade

void PrinterSettingForm::CbMaterial_CurrentIndexChanged(int index) {
    // Clearing a box reports index -1, which must not reach the model.
    if (index < 0 || !model_) return;
    model_->SelectMaterial(index);
    FillResinModels(0);
    // An empty list adds no entry and so runs no handler; this call makes the selection in that
    // case too. The quality list is treated the same way further down.
    model_->SelectResinModel(0);
    FillProfiles(0);
    // A profile selected earlier may have locked both boxes. The silent profile fill above does
    // not run the handler that would unlock them, so it is done here.
    ui_->cb_LayerHeight->setEnabled(true);
    ui_->cb_Tank->setEnabled(true);
    FillTanks(0);
}

void PrinterSettingForm::ResinModel_CurrentIndexChanged(int index) {
    if (index < 0 || !model_) return;
    model_->SelectResinModel(index);
    const int count = model_->GetLayerHeightCount();
    // A new resin model starts at its last layer height: with 3 heights, row 2. With none, the
    // index is -1, the box stays without a selection and the model call below is skipped.
    FillLayerHeights(count - 1);
    if (count > 0) model_->SelectLayerHeight(count - 1);
    const bool solid = model_->IsSolidModeAvailable();
    // The tick is removed before the box is disabled, because the confirm button sends the checked
    // state on even when the user can no longer change it.
    if (!solid) ui_->ck_SolidMode->setChecked(false);
    ui_->ck_SolidMode->setEnabled(solid);
}

void PrinterSettingForm::LayerHeight_CurrentIndexChanged(int index) {
    if (index < 0 || !model_) return;
    model_->SelectLayerHeight(index);
    FillQualities(0);
    model_->SelectQuality(0);
    // The row is hidden for this family only, while its quality is still set to row 0 above.
    ui_->frame_Quality->setVisible(FamilyOf(SelectedPrinterType()) != PrinterFamily::Av150);
}

void PrinterSettingForm::Quality_CurrentIndexChanged(int index) {
    if (index < 0 || !model_) return;
    model_->SelectQuality(index);
    // Overwrites the user's own tick with the model's default. Since the cascade ends here,
    // changing the material, resin model or layer height resets it as well.
    ui_->ck_2ndGray->setChecked(model_->GetSmoothModeDefault());
}

void PrinterSettingForm::Tank_CurrentIndexChanged(int index) {
    if (index < 0 || !model_) return;
    model_->SelectTank(index);
}

void PrinterSettingForm::Profile_CurrentIndexChanged(int index) {
    if (index < 0 || !model_) return;
    int layerHeight = -1, tankCode = -1;
    bool smooth = false;
    // Fills in the layer height row, tank row and smooth flag of the profile. An empty name stands
    // for an entry that fixes none of them.
    const QString name = model_->SelectProfile(index, layerHeight, tankCode, smooth);
    if (!name.isEmpty()) {
        // If the row changes, this runs the layer height handler, which refills the qualities and
        // so resets the smooth tick. The profile's own smooth flag is therefore set after it, not
        // before.
        ui_->cb_LayerHeight->setCurrentIndex(layerHeight);
        ui_->ck_2ndGray->setEnabled(model_->IsSmoothModeAvailable());
        if (FamilyOf(SelectedPrinterType()) == PrinterFamily::Av120)
            ui_->ck_2ndGray->setChecked(smooth);
        ui_->cb_Tank->setCurrentIndex(tankCode);
    } else {
        ui_->ck_2ndGray->setChecked(model_->GetSmoothModeDefault());
    }
    // A profile fixes layer height and tank.
    ui_->cb_LayerHeight->setEnabled(name.isEmpty());
    ui_->cb_Tank->setEnabled(name.isEmpty());
}

// Buttons and sections

void PrinterSettingForm::BtnNext_Clicked() {
    // Without a printer or a material there is no choice to commit.
    if (model_ && model_->GetSelectedPrinter().type != PRINTER_NONE &&
        model_->GetMaterialIndex() >= 0) {
        // The height limit handed to the view below is read after this commit.
        model_->ApplySetting();
        if (main_jov* window = MainWindow()) {
            View3DControl* view = window->GetView3DControl();
            view->SetHeightLimit(model_->GetHeightLimit());
            view->ShowWarningLabel(model_->IsHeightLimited());
        }
        // Both options are read straight from the check boxes, so the receiver learns them from
        // this signal.
        emit signalApplySetting(ui_->ck_SolidMode->isChecked(), ui_->ck_2ndGray->isChecked());
    }
    // Reached with or without a valid choice, so the button closes the panel either way.
    hide();
}

void PrinterSettingForm::BtnGeneral_Clicked() {
    // A click has already toggled the button when this runs, so its state is the wanted one. The
    // other section is then closed, so the two are not open together.
    ui_->frame_General->setVisible(ui_->btn_GeneralShow->isChecked());
    if (ui_->btn_AdvancedShow->isChecked()) {
        ui_->btn_AdvancedShow->setChecked(false);
        ui_->frame_Advanced->hide();
    }
}

void PrinterSettingForm::BtnAdvanced_Clicked() {
    ui_->frame_Advanced->setVisible(ui_->btn_AdvancedShow->isChecked());
    if (ui_->btn_GeneralShow->isChecked()) {
        ui_->btn_GeneralShow->setChecked(false);
        ui_->frame_General->hide();
    }
}

void PrinterSettingForm::BtnEditProfile_Clicked() {
    if (!model_ || !EditorFactory()) return;
    setCursor(Qt::WaitCursor);
    main_jov* window = MainWindow();
    // The busy state outlasts this method: it ends in OnPopupFormClose, once the editor is
    // destroyed, or just below when no editor was made.
    if (window) window->SetBusy(true);
    // The editor may outlive this panel.
    QWidget* editor =
        EditorFactory()(printerType_, parentWidget(),
                        [self = QPointer<PrinterSettingForm>(this)](const QString& name) {
                            if (self) self->OnOpenModeEditFinished(name);
                        });
    if (!editor) {
        if (window) window->SetBusy(false);
        setCursor(Qt::ArrowCursor);
        return;
    }
    // Closing the editor has to delete it, since it is the destroyed signal connected next that
    // ends the main window's busy state.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QObject::destroyed, this, &PrinterSettingForm::OnPopupFormClose);
    // A local copy whose address goes out with the signal, so a receiver has to use it during the
    // call and must not keep the pointer.
    ResinData data = model_->GetResinData();
    emit signalOpenModeFormShowing(editor, &data);
    setCursor(Qt::ArrowCursor);
    hide();
}

void PrinterSettingForm::InfoLayerHeight_Clicked() {}

void PrinterSettingForm::MoreInfo_Clicked() {
    if (!model_) return;
    const QString address = model_->GetResinInfoUrl();
    // Tolerant parsing lets Qt correct small mistakes in the address, such as a bare space.
    if (!address.isEmpty()) QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void PrinterSettingForm::OnPopupFormClose() {
    if (main_jov* window = MainWindow()) window->SetBusy(false);
}

void PrinterSettingForm::OnOpenModeEditFinished(const QString& name) {
    show();
    if (main_jov* window = MainWindow()) window->ShowSlicePage();
    if (!model_) return;
    // The model rereads its profiles before the box is refilled, so that one just added in the
    // editor can be found by name.
    model_->ReloadProfiles();
    FillProfiles(0);
    // The silent fill left row 0 current. Selecting a later row by name does raise the signal, so
    // that profile's layer height and tank are applied. In a box that is not editable, an unknown
    // name changes nothing.
    ui_->cb_Profile->setCurrentText(name);
}

bool PrinterSettingForm::eventFilter(QObject* watched, QEvent* event) {
    // Swallows the wheel so that turning it over a box does not change a setting by accident and
    // set off the cascade.
    if (event->type() == QEvent::Wheel) return true;
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == ui_->frame_General_Head) {
            // toggle() does not emit clicked(), so the handler is called by hand. With this, a
            // press anywhere on the head acts like a click on its button.
            ui_->btn_GeneralShow->toggle();
            BtnGeneral_Clicked();
        } else if (watched == ui_->frame_Advanced_Head) {
            ui_->btn_AdvancedShow->toggle();
            BtnAdvanced_Clicked();
        }
    }
    // Presses are passed on, so the boxes still open normally.
    return false;
}

void PrinterSettingForm::showEvent(QShowEvent* event) {
    emit signalVisibilityChanged(true);
    // Relative to the parent widget and applied on each show, so the panel returns to this place
    // even if it was moved.
    move(316, 57);
    QWidget::showEvent(event);
}

void PrinterSettingForm::hideEvent(QHideEvent* event) {
    emit signalVisibilityChanged(false);
    QWidget::hideEvent(event);
}

void PrinterSettingForm::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void PrinterSettingForm::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
