/*
 * Shows the setup choices as a cascade of combo boxes: each handler passes the picked index to the
 * settings model and refills the boxes that depend on it. The first show after construction or a
 * close builds a new model, then either takes the preset printer or searches and waits for the
 * answer; both paths end in FillPrinters, whose index change starts the cascade. Handlers ignore
 * negative indexes, which clearing a box produces. Start and CloseOnboarding both end in
 * ApplyAndClose, which commits the model. The second page edits the calibration-file list and
 * hands its pick back to the main page through BtnBack_Clicked.
 */
#include "View/OnboardingProcess.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>

#include <initializer_list>

#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterModels.h"
#include "Controller/View3DControl.h"
#include "Jovvxn/DCFStatusTimer.h"
#include "Jovvxn/DcfStore.h"
#include "View/AskMessageBox.h"
#include "View/Fonts/CustomFont.h"
#include "View/OnBoardingProcessPresenter.h"
#include "View/main_jov.h"
#include "ui_OnboardingProcess.h"

namespace {

// Both pages share this one fixed size, so switching between them in ShowPage leaves the window's
// dimensions alone.
constexpr int kWidth = 396;
constexpr int kHeight = 539;
constexpr int kPageTurnMs = 5000;

const char* const kThinScrollBar =
    "QScrollBar {\nborder:none;\n}\nQScrollBar::vertical {\nbackground-color: #ededed;\nwidth: "
    "6px;\nmargin: 6px 0px 6px 0px;\nborder-radius: 3px;\n}\nQScrollBar::handle:vertical "
    "{\nbackground-color: #6498c0;\nmin-height: 6px;\nborder-radius: "
    "3px;\n}\nQScrollBar::sub-line:vertical\n{\nborder: none;\n}\nQScrollBar::add-line:vertical\n{"
    "\nborder: none;\n}\nQScrollBar::add-page, QScrollBar::sub-page\n{\nbackground: none;\n}\n";

// Returns an empty string on cancel, which BtnImport_Clicked takes as nothing to do. The isEmpty
// test also guards front(), which must not be called on an empty list.
QString ChooseDcfFile(QWidget* parent) {
    QFileDialog dialog(parent, QString(), QString());
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QCoreApplication::translate("OnboardingProcess", "DCF Files | *.dcf"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().front();
}

/// The answer of a question box: AskMessageBox::YES, NO or NONE (closed).
int Ask(const QString& title, const QString& message, int primary = 0) {
    // The title is a translation key but the message is finished text, because callers may already
    // have put a file name into it. Inform differs: it takes a key for its message too. A primary
    // of 0 leaves the box's own choice of primary button.
    Translation* t = Translation::Instance();
    AskMessageBox box(t->GetText(title), QString(), message, AskMessageBox::YES | AskMessageBox::NO,
                      AskMessageBox::NO_ICON, nullptr);
    box.SetYesButtonText(t->GetText("B_YES"));
    box.SetNoButtonText(t->GetText("B_NO"));
    if (primary) box.SetPrimaryButton(primary);
    return box.Exec();
}

void Inform(const QString& messageKey) {
    Translation* t = Translation::Instance();
    AskMessageBox box(t->GetText("W_InfomationBox"), QString(), t->GetText(messageKey),
                      AskMessageBox::YES, AskMessageBox::NO_ICON, nullptr);
    box.SetYesButtonText(t->GetText("B_OK"));
    box.Exec();
}

}  // namespace

// The change handlers are connected while model_ is still null, so each of them tests for it.
// cb_ImportDcf has no handler: a pick there stays in the box until BtnBack_Clicked carries it
// over.
OnboardingProcess::OnboardingProcess(QWidget* parent)
    : QWidget(parent),
      translation_(Translation::Instance()),
      ui_(std::make_unique<Ui::OnboardingProcess>()) {
    // Without a call to SetPrinter this value makes the first show search for printers.
    startPrinter_.type = PRINTER_NONE;
    ui_->setupUi(this);
    pageTimer_ = std::make_unique<DCFStatusTimer>();
    MakeFramelessWithShadow(this, 30);

    connect(ui_->btn_Exit, &QPushButton::clicked, this, &OnboardingProcess::CloseOnboarding);
    connect(ui_->btn_Start, &QPushButton::clicked, this, &OnboardingProcess::BtnStart_Click);
    connect(ui_->btn_OpenDcf, &QPushButton::clicked, this, &OnboardingProcess::BtnDcfPage_Click);
    connect(ui_->btn_ImportDcf, &QPushButton::clicked, this, &OnboardingProcess::BtnImport_Clicked);
    connect(ui_->btn_RemoveDcf, &QPushButton::clicked, this, &OnboardingProcess::BtnRemove_Clicked);
    connect(ui_->btn_Back, &QPushButton::clicked, this, &OnboardingProcess::BtnBack_Clicked);
    connect(ui_->btn_PageLeft, &QPushButton::clicked, this,
            &OnboardingProcess::BtnPageBack_Clicked);
    connect(ui_->btn_PageRight, &QPushButton::clicked, this,
            &OnboardingProcess::BtnPageNext_Clicked);
    connect(ui_->btn_Page1, &QPushButton::clicked, this, &OnboardingProcess::BtnPage1_Clicked);
    connect(ui_->btn_Page2, &QPushButton::clicked, this, &OnboardingProcess::BtnPage2_Clicked);
    const auto changed = qOverload<int>(&QComboBox::currentIndexChanged);
    connect(ui_->cb_SelectPrinter, changed, this,
            &OnboardingProcess::CbSelectPrinter_CurrentIndexChanged);
    connect(ui_->cb_Material, changed, this, &OnboardingProcess::CbMaterial_CurrentIndexChanged);
    connect(ui_->cb_ResinModel, changed, this,
            &OnboardingProcess::CbResinModel_CurrentIndexChanged);
    connect(ui_->cb_LayerHeight, changed, this,
            &OnboardingProcess::CbLayerHeight_CurrentIndexChanged);
    connect(ui_->cb_Quality, changed, this, &OnboardingProcess::CbQuality_CurrentIndexChanged);
    connect(ui_->cb_Tank, changed, this, &OnboardingProcess::CbTank_CurrentIndexChanged);
    connect(ui_->cb_Profiles, changed, this, &OnboardingProcess::CbProfile_CurrentIndexChanged);
    connect(ui_->cb_DcfFile, changed, this, &OnboardingProcess::CbDcfFile_CurrentIndexChanged);
    // Ticks come from the timer's thread and are queued to this one.
    connect(pageTimer_.get(), &DCFStatusTimer::signalPagechanged, this,
            &OnboardingProcess::OnPageChanged);

    // The filter goes on the boxes themselves, so eventFilter sees their wheel events before they
    // do.
    for (QComboBox* box :
         {ui_->cb_SelectPrinter, ui_->cb_DcfFile, ui_->cb_Tank, ui_->cb_Quality, ui_->cb_Profiles,
          ui_->cb_ImportDcf, ui_->cb_Material, ui_->cb_ResinModel, ui_->cb_LayerHeight})
        box->installEventFilter(this);
    ui_->scrollArea->verticalScrollBar()->setStyleSheet(kThinScrollBar);
    ui_->btn_Exit->hide();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &OnboardingProcess::UpdateLanguage);
    UpdateLanguage();
}

OnboardingProcess::~OnboardingProcess() = default;

// Takes effect when showEvent next builds a model. Called while the wizard is open, it changes
// nothing on screen until the wizard is closed and shown again.
void OnboardingProcess::SetPrinter(const SearchingResult& printer) {
    startPrinter_ = printer;
}

// Falls back to PRINTER_NONE before the first show, so callers need no null test of their own.
int OnboardingProcess::SelectedPrinterType() const {
    return model_ ? static_cast<int>(model_->GetSelectedPrinter().type)
                  : static_cast<int>(PRINTER_NONE);
}

// Runs at construction and again at each language change. It renews labels and buttons only;
// entries already in the combo boxes stay as they are until their next refill.
void OnboardingProcess::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(ui_->label_T, CustomFont::Light, 14);
    fonts.SetFont(ui_->lb_Title, CustomFont::Regular, 16);
    fonts.SetFont(ui_->lb_DcfTitle, CustomFont::Regular, 16);
    fonts.SetFont(ui_->lb_Info, CustomFont::Light, 12);
    fonts.SetFont(ui_->lb_DcfInfo, CustomFont::Light, 12);
    fonts.SetFont(ui_->lb_GetDcf, CustomFont::Regular, 12);
    // The element type is spelled out because labels, combo boxes and buttons are different
    // pointer types, from which a plain braced list could not deduce one.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui_->lb_SelectPrinter,    ui_->lb_MaterialLabel, ui_->lb_ResinModelLabel,
             ui_->lb_LayerHeightLabel, ui_->lb_QualityLabel,  ui_->lb_ProfileLabel,
             ui_->lb_TankLabel,        ui_->lb_DcfFile,       ui_->lb_SelectDCF,
             ui_->lb_howToGet,         ui_->cb_SelectPrinter, ui_->cb_Material,
             ui_->cb_ResinModel,       ui_->cb_LayerHeight,   ui_->cb_Quality,
             ui_->cb_Profiles,         ui_->cb_Tank,          ui_->cb_DcfFile,
             ui_->cb_ImportDcf,        ui_->btn_Start,        ui_->btn_Back})
        fonts.SetFont(w, CustomFont::Regular, 14);

    const auto text = [this](const char* key) { return translation_->GetText(key); };
    const auto caption = [&text](const char* key) { return text(key) + ":"; };
    ui_->label_T->setText(text("L_ONBOARDING"));
    ui_->lb_Title->setText(text("L_OB_WELCOME"));
    ui_->lb_Info->setText(text("L_OB_SETUPMSG"));
    ui_->lb_Info->setWordWrap(true);
    ui_->lb_SelectPrinter->setText(caption("L_OB_SELECTPRT"));
    ui_->lb_MaterialLabel->setText(caption("L_MATERIAL"));
    ui_->lb_ResinModelLabel->setText(caption("L_RESINMODEL"));
    ui_->lb_LayerHeightLabel->setText(caption("L_LAYERHEIGHT"));
    ui_->lb_QualityLabel->setText(caption("L_QUALITY"));
    ui_->lb_TankLabel->setText(caption("L_TANK_TYPE"));
    ui_->lb_ProfileLabel->setText(caption("L_PROFILES"));
    ui_->btn_Start->setText(text("B_OB_START"));
    ui_->lb_DcfTitle->setText(text("L_OB_DCF"));
    ui_->lb_DcfInfo->setText(text("L_OB_DCFINFO"));
    ui_->lb_SelectDCF->setText(text("L_OB_SELECTDCF"));
    ui_->lb_howToGet->setText(text("L_OB_HOWTOGETDCF"));
    ui_->lb_GetDcf->setText(text("L_OB_GETDCF"));
    ui_->btn_Back->setText(text("B_OK"));
}

// Pages

void OnboardingProcess::ShowPage(bool dcfPage) {
    ui_->frame_Onboard->setVisible(!dcfPage);
    ui_->frame_SelectDCF->setVisible(dcfPage);
    setFixedSize(kWidth, kHeight);
}

// Builds the model and starts filling the page, but only when firstShow_ is set, which closeEvent
// does. Being shown again after a mere hide therefore keeps the current choices. Closing and
// reopening during a search also keeps the model, since the pending answer will call FillPrinters
// on it.
void OnboardingProcess::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A search still under way answers into the model it was started for.
    if (!firstShow_ || searching_) return;
    auto* window = qobject_cast<main_jov*>(parentWidget());
    PrinterControlRefactoring* control =
        window ? window->GetView3DControl()->GetPrinterControl() : nullptr;
    // Replacing the model destroys the previous one, so a pointer obtained earlier from Model()
    // must not be kept across a reopening.
    model_ = std::make_unique<OnBoardingProcessPresenter>(control, dcfStore_);
    // The old connection has to go before a new one is made. Otherwise each reopening would add a
    // handler and one finished connect would rebuild the lists several times. On the first show
    // the handle is empty and this does nothing.
    disconnect(connectFinished_);
    if (control) {
        // Whether the chosen printer offers open mode is known once it is
        // connected: its lists are made again then.
        connectFinished_ = connect(
            control, &PrinterControlRefactoring::signalConnectFinished, this,
            [this, control](bool connected) {
                // Inside ShowPrinter (a printer already current answers at
                // once) the lists are being made anyway.
                if (!connected || !model_ || searching_ || showingPrinter_ ||
                    model_->IsVirtualPrinter())
                    return;
                // The control may have connected a printer other than the one chosen here; its
                // answer must not rebuild these lists.
                if (control->GetPrinter().serialNumber != model_->GetSelectedPrinter().serialNumber)
                    return;
                if (PrinterModelOf(SelectedPrinterType()).openModeOffer !=
                    OpenModeOffer::WhenPrinterSupports)
                    return;
                // Passing false refreshes the lists without asking for a connection again from
                // inside the answer to one.
                ShowPrinter(ui_->cb_SelectPrinter->currentIndex(), false);
            });
    }
    ShowPage(false);
    if (startPrinter_.type == PRINTER_NONE) {
        // The search answers later: meanwhile the list says so and Start
        // waits.
        searching_ = true;
        {
            // Without the blocker the placeholder would become entry 0 and run the printer
            // handler, as if a printer had been picked.
            const QSignalBlocker blocker(ui_->cb_SelectPrinter);
            ui_->cb_SelectPrinter->clear();
            ui_->cb_SelectPrinter->addItem(translation_->GetText("L_SEARCHING_PRINTERS"));
            ui_->cb_SelectPrinter->setCurrentIndex(0);
        }
        ui_->cb_SelectPrinter->setEnabled(false);
        ui_->btn_Start->setEnabled(false);
        // The flag is cleared before FillPrinters because a connect started there may finish
        // later, and the handler above ignores answers while searching_ is set.
        model_->SearchPrintersAsync(this, [this] {
            searching_ = false;
            ui_->cb_SelectPrinter->setEnabled(true);
            ui_->btn_Start->setEnabled(true);
            FillPrinters();
        });
    } else {
        model_->SetSinglePrinter(startPrinter_);
        FillPrinters();
    }
    // Centres the wizard with whole-number division, after ShowPage has fixed the size. At 396 x
    // 539 in a parent of 1280 x 800 it moves to x = 640 - 198 = 442 and y = 400 - 269 = 131.
    if (QWidget* parent = parentWidget())
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
    firstShow_ = false;
}

// Fills the list silently and then makes one audible selection, so that the printer handler, and
// with it the connect, runs once and only for the default printer.
void OnboardingProcess::FillPrinters() {
    {
        const QSignalBlocker blocker(ui_->cb_SelectPrinter);
        ui_->cb_SelectPrinter->clear();
        for (int i = 0; i < model_->GetPrinterCount(); ++i) {
            const PrinterItem item = model_->GetPrinterItem(i);
            ui_->cb_SelectPrinter->addItem(item.icon, item.name);
        }
        // Adding the first entry has already made index 0 current. Going back to -1 turns the
        // selection below into a real change even when the default is 0; otherwise no signal would
        // come and the dependent lists would not be filled.
        ui_->cb_SelectPrinter->setCurrentIndex(-1);
    }
    ui_->cb_SelectPrinter->setCurrentIndex(model_->GetDefaultPrinterIndex());
}

// Arms showEvent to build a fresh model at the next show.
void OnboardingProcess::closeEvent(QCloseEvent* event) {
    firstShow_ = true;
    QWidget::closeEvent(event);
}

// Returning true stops the wheel event before the box handles it. Turning the wheel over a closed
// box would otherwise change its entry and set off the cascade unnoticed.
bool OnboardingProcess::eventFilter(QObject*, QEvent* event) {
    return event->type() == QEvent::Wheel;
}

// The cascade

void OnboardingProcess::Refill(QComboBox* box, int count, TextOf text) {
    // Appending the first entry makes it current, so the box's own handler
    // runs for index 0 during the refill.
    box->clear();
    for (int i = 0; i < count; ++i) box->addItem((model_.get()->*text)(i));
}

// On cb_DcfFile this also selects file 0 in the model through the box's handler. On cb_ImportDcf,
// which has no handler, the model's current file is untouched and can be read afterwards to
// restore the selection.
void OnboardingProcess::RefillDcf(QComboBox* box) {
    Refill(box, model_->GetDcfCount(), &OnBoardingProcessPresenter::GetDcfName);
}

void OnboardingProcess::CbSelectPrinter_CurrentIndexChanged(int index) {
    ShowPrinter(index, true);
}

// Selects the printer in the model first, because the counts and names read below come from it.
// The material refill then runs the whole cascade for entry 0, and it runs once more if the
// initial material is a different entry.
void OnboardingProcess::ShowPrinter(int index, bool connect) {
    if (index < 0 || !model_) return;
    {
        // Marks the time in which a printer that is already current may answer the connect at
        // once. The rollback restores the flag on every way out of the block.
        const QScopedValueRollback<bool> inside(showingPrinter_, true);
        model_->SelectPrinter(index, connect);
    }
    Refill(ui_->cb_Material, model_->GetMaterialCount(),
           &OnBoardingProcessPresenter::GetMaterialName);
    // Matters for an empty list: the handler has not run, and this hands -1 to the model.
    model_->SelectMaterial(ui_->cb_Material->currentIndex());
    ui_->cb_Material->setCurrentIndex(model_->GetInitialMaterialIndex());
    ui_->frame_DCF->setVisible(FamilyOf(SelectedPrinterType()) == PrinterFamily::Av120);
    RefillDcf(ui_->cb_DcfFile);
    // A stored index can lie beyond the list. With 3 files and a stored 4 the last file, index 2,
    // is taken; with no files the result is -1 and the box stays unselected.
    ui_->cb_DcfFile->setCurrentIndex(qMin(model_->GetStoredDcfIndex(), model_->GetDcfCount() - 1));
}

// Refills resin models, whose own handler goes on to layer heights and qualities, then profiles
// and tanks. By the time this returns, the lists below the material have been made anew.
void OnboardingProcess::CbMaterial_CurrentIndexChanged(int index) {
    if (index < 0 || !model_) return;
    model_->SelectMaterial(index);
    Refill(ui_->cb_ResinModel, model_->GetResinModelCount(),
           &OnBoardingProcessPresenter::GetResinModelText);
    model_->SelectResinModel(ui_->cb_ResinModel->currentIndex());
    {
        // Filling the profiles must not act like picking one: the profile handler would overwrite
        // the layer height just set and could lock it. For the same reason layer height and tank
        // are enabled explicitly afterwards.
        const QSignalBlocker blocker(ui_->cb_Profiles);
        Refill(ui_->cb_Profiles, model_->GetProfileCount(),
               &OnBoardingProcessPresenter::GetProfileName);
    }
    ui_->cb_Profiles->setEnabled(model_->GetProfileCount() > 0);
    ui_->cb_LayerHeight->setEnabled(true);
    Refill(ui_->cb_Tank, model_->GetTankCount(), &OnBoardingProcessPresenter::GetTankText);
    ui_->frame_Tank->setVisible(model_->GetTankCount() > 0);
    ui_->cb_Tank->setEnabled(true);
}

void OnboardingProcess::CbResinModel_CurrentIndexChanged(int index) {
    if (index < 0 || !model_) return;
    model_->SelectResinModel(index);
    Refill(ui_->cb_LayerHeight, model_->GetLayerHeightCount(),
           &OnBoardingProcessPresenter::GetShownLayerHeightText);
    model_->SelectLayerHeight(ui_->cb_LayerHeight->currentIndex());
    // Starts on the last layer height. With three entries the refill has run the handler for index
    // 0, and this runs it again for index 2; with a single entry nothing changes and no second run
    // happens.
    ui_->cb_LayerHeight->setCurrentIndex(ui_->cb_LayerHeight->count() - 1);
}

void OnboardingProcess::CbLayerHeight_CurrentIndexChanged(int index) {
    if (index < 0 || !model_) return;
    model_->SelectLayerHeight(index);
    Refill(ui_->cb_Quality, model_->GetQualityCount(), &OnBoardingProcessPresenter::GetQualityText);
    model_->SelectQuality(ui_->cb_Quality->currentIndex());
    // Only the frame is hidden for this family. The quality list is still filled and its selection
    // still goes to the model.
    ui_->frame_Quality->setVisible(FamilyOf(SelectedPrinterType()) != PrinterFamily::Av150);
}

// The model returns the profile's name and fills in the indexes that go with it. Setting the layer
// height runs its handler, so the qualities are refilled to match. An index left at -1 would just
// clear the box, as the handlers skip negative values.
void OnboardingProcess::CbProfile_CurrentIndexChanged(int index) {
    if (index < 0 || !model_) return;
    int layerHeight = -1, tank = -1;
    bool smooth = false;
    const QString name = model_->SelectProfile(index, layerHeight, tank, smooth);
    if (!name.isEmpty()) {
        ui_->cb_LayerHeight->setCurrentIndex(layerHeight);
        ui_->cb_Tank->setCurrentIndex(tank);
    }
    // A profile fixes layer height and tank; the empty entry frees them.
    ui_->cb_LayerHeight->setEnabled(name.isEmpty());
    ui_->cb_Tank->setEnabled(name.isEmpty());
}

void OnboardingProcess::CbQuality_CurrentIndexChanged(int index) {
    if (index >= 0 && model_) model_->SelectQuality(index);
}

void OnboardingProcess::CbTank_CurrentIndexChanged(int index) {
    if (index >= 0 && model_) model_->SelectTank(index);
}

void OnboardingProcess::CbDcfFile_CurrentIndexChanged(int index) {
    if (index >= 0 && model_) model_->SelectDcfFile(index);
}

// Commit and close

void OnboardingProcess::ApplyAndClose() {
    // Without a printer there is no choice to commit.
    if (model_ && model_->GetSelectedPrinter().type != PRINTER_NONE) {
        model_->ApplySetting();
        if (auto* window = qobject_cast<main_jov*>(parentWidget())) {
            View3DControl* view = window->GetView3DControl();
            view->SetHeightLimit(model_->GetHeightLimit());
            view->ShowWarningLabel(model_->IsHeightLimited());
        }
    }
    close();
}

void OnboardingProcess::BtnStart_Click() {
    // The button is disabled during a search, but this slot is public and can be called directly.
    if (searching_) return;
    // The question comes up only for the family that uses calibration files and only while none is
    // selected; the tests before it short-circuit. Answering No returns to the wizard with nothing
    // committed.
    if (model_ && FamilyOf(SelectedPrinterType()) == PrinterFamily::Av120 &&
        model_->GetCurrentDcfIndex() < 0 &&
        Ask("W_QueryBox", translation_->GetText("M_NO_SELECT_DCF_FILE"), AskMessageBox::NO) ==
            AskMessageBox::NO)
        return;
    ApplyAndClose();
}

// Leaving this way commits the choice just as Start does, but without the question about a missing
// calibration file.
void OnboardingProcess::CloseOnboarding() {
    ApplyAndClose();
}

// The calibration-file page

void OnboardingProcess::BtnDcfPage_Click() {
    if (!model_) return;
    BtnPage1_Clicked();
    ShowPage(true);
    RefillDcf(ui_->cb_ImportDcf);
    ui_->cb_ImportDcf->setCurrentIndex(model_->GetCurrentDcfIndex());
    pageTimer_->Start(kPageTurnMs);
}

// Carries the pick over to the main page. For a pick of 2 the refill first selects file 0 in the
// model, then setCurrentIndex selects file 2 through the same handler.
void OnboardingProcess::BtnBack_Clicked() {
    if (!model_) return;
    ShowPage(false);
    const int picked = ui_->cb_ImportDcf->currentIndex();
    RefillDcf(ui_->cb_DcfFile);
    ui_->cb_DcfFile->setCurrentIndex(qMin(picked, model_->GetDcfCount() - 1));
    pageTimer_->Stop();
}

void OnboardingProcess::BtnImport_Clicked() {
    if (!model_) return;
    const QString path = chooser_ ? chooser_(this) : ChooseDcfFile(this);
    if (path.isEmpty()) return;
    // The model was handed dcfStore_ when it was built. SetDcfStore should therefore be called
    // before the show, or this duplicate test and the import could look at different stores.
    DcfStore* store = dcfStore_ ? dcfStore_ : DcfStore::Instance();
    if (store->Contains(path) &&
        Ask("W_QueryBox", translation_->GetText("M_DCF_EXIST")) == AskMessageBox::NO)
        return;
    if (model_->ImportDcfFile(path)) {
        RefillDcf(ui_->cb_ImportDcf);
        ui_->cb_ImportDcf->setCurrentIndex(model_->GetCurrentDcfIndex());
        Inform("M_IMPORT_SUCCESS");
    } else {
        Inform("M_IMPORT_FAILED");
    }
}

// The text shown in the list is also the name handed to the model for deletion. Any answer but
// Yes, a closed box included, keeps the file. The main page's list catches up in BtnBack_Clicked.
void OnboardingProcess::BtnRemove_Clicked() {
    if (!model_ || ui_->cb_ImportDcf->currentIndex() < 0) return;
    const QString name = ui_->cb_ImportDcf->currentText();
    const QString message =
        ReplaceFirst(translation_->GetText("M_QUESTION_DELETE_FILE"), "%file_name%", name);
    if (Ask("W_QueryBox", message) != AskMessageBox::YES) return;
    model_->DeleteDcfFile(name);
    RefillDcf(ui_->cb_ImportDcf);
    ui_->cb_ImportDcf->setCurrentIndex(model_->GetCurrentDcfIndex());
}

// The guide

void OnboardingProcess::ShowHelpPage(int page) {
    helpPage_ = page;
    ui_->lb_GetDcfIcon->setPixmap(QPixmap(page == 0 ? ":/tools/references/img_GetDcfFile.png"
                                                    : ":/tools/references/img_DcfImport.png"));
    // The dot of the page shown is the disabled one.
    ui_->btn_Page1->setEnabled(page != 0);
    ui_->btn_Page2->setEnabled(page == 0);
    ui_->btn_PageLeft->setEnabled(page != 0);
    ui_->btn_PageRight->setEnabled(page == 0);
}

// A page chosen by hand skips the next automatic turn so that it isn't replaced at once. With
// ticks at 5 s and 10 s, a click at 4 s is kept through the first tick and the page turns at 10 s.
void OnboardingProcess::BtnPage1_Clicked() {
    skipNextTick_ = true;
    ShowHelpPage(0);
}

void OnboardingProcess::BtnPage2_Clicked() {
    skipNextTick_ = true;
    ShowHelpPage(1);
}

void OnboardingProcess::BtnPageBack_Clicked() {
    BtnPage1_Clicked();
}

void OnboardingProcess::BtnPageNext_Clicked() {
    BtnPage2_Clicked();
}

// Consumes at most one pending skip, however many clicks came since the last tick, then alternates
// between pages 0 and 1.
void OnboardingProcess::OnPageChanged() {
    if (skipNextTick_) {
        skipNextTick_ = false;
        return;
    }
    ShowHelpPage(helpPage_ == 0 ? 1 : 0);
}
