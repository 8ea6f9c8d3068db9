/*
 * Runs the support page: it shows one parameter frame per mode, keeps sliders, edits and
 * SupportSetting in step, and generates or clears supports through the host. SetSupportMode swaps
 * the frames, loads the mode's parameters into the sliders and announces the mode. A slider's
 * valueChanged handler writes its edit and stores the group that mode names; typed text takes the
 * same path by moving the slider. While generating_ is set, SetSupportMode, clearing and further
 * runs are refused. Diameter sliders count tenths of a millimetre, the tree-height slider whole
 * ones.
 */
#include "View/ToolBar/ToolSupport.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <utility>

#include "Common/EnumText.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Controller/Support/SupportSetting.h"
#include "View/Fonts/CustomFont.h"
#include "View/SupportTooltip.h"
#include "View/ToolBar/SupportPageHost.h"
#include "View/ToolBar/SupportPageRules.h"
#include "ui_ToolSupport.h"

using namespace SupportPageRules;

namespace {

/// The widgets whose text is the text of a key, and the key.
struct KeyedText {
    const char* objectName;
    const char* key;
};
// UpdateLanguage looks each widget up by this name, so an entry must match the object name in the
// form exactly. A name that is not found is skipped without a message, because SetText does
// nothing with a null widget.
const KeyedText kKeyedTexts[] = {
    {"label_Support", "L_SUPPORT"},
    {"btn_supStandard", "L_STANDARD"},
    {"label_stcontact", "M_CONTACT_POINT"},
    {"label_mmT_2", "L_MM"},
    {"label_stdensity", "M_DENSITY"},
    {"cbx_innerSupport", "M_INTERNAL"},
    {"cbx_lift", "M_LIFT"},
    {"btn_sup_gen", "M_AUTO_GENERATE"},
    {"btn_sup_edit", "M_EDIT"},
    {"btn_Back", "M_BACK"},
    {"label_edit_contact", "M_CONTACT_POINT"},
    {"label_edit_mm", "L_MM"},
    {"btn_sup_gen_edit", "M_GENERATE"},
    {"btn_sup_edit_clear", "L_CLEARMARK"},
    {"btn_supTree", "L_TREE"},
    {"label_struct", "L_STRUCTURE"},
    {"btn_Trunk", "B_TRUNK"},
    {"btn_Branch", "B_BRANCH"},
    {"label_treeHeight", "L_HEIGHT"},
    {"label_mmHeight", "L_MM"},
    {"label_treeTop", "L_TOP_DIAMETER"},
    {"label_mmT", "L_MM"},
    {"label_treeBase", "L_BASE_DIAMETER"},
    {"label_mmB", "L_MM"},
    {"btn_sup_tree_clear", "L_CLEAR_SUPPORT"},
    {"btn_supCone", "L_CONE"},
    {"label_coneTop", "L_TOP_DIAMETER"},
    {"label_mmT_7", "L_MM"},
    {"label_coneBase", "L_BASE_DIAMETER"},
    {"label_mmB_2", "L_MM"},
    {"btn_sup_cone_clear", "L_CLEAR_SUPPORT"},
    {"btn_contactArea", "L_CONTACT_AREA"},
    {"label_cone_contact_2", "L_SELECTED_STRUCTURE"},
    {"label_cone_contact_low", "L_CONTACT_AREA_LOW"},
    {"label_cone_contact_high", "L_CONTACT_AREA_HIGH"},
};

/// The widgets that take the regular 14 px font; the other line edits keep
/// the form's.
const char* const kFontWidgets[] = {
    "label_Support",
    "btn_supStandard",
    "label_stcontact",
    "label_mmT_2",
    "label_stdensity",
    "cbx_innerSupport",
    "label_BaseT",
    "cb_Base",
    "cbx_lift",
    "btn_sup_gen",
    "btn_sup_edit",
    "btn_Back",
    "label_edit_contact",
    "label_edit_mm",
    "label_edit_BaseT",
    "cb_edit_Base",
    "btn_sup_gen_edit",
    "btn_sup_edit_clear",
    "btn_supTree",
    "label_struct",
    "btn_Trunk",
    "btn_Branch",
    "label_treeHeight",
    "label_mmHeight",
    "label_treeTop",
    "label_mmT",
    "label_treeBase",
    "label_mmB",
    "btn_sup_tree_clear",
    "btn_supCone",
    "label_coneTop",
    "label_mmT_7",
    "label_coneBase",
    "label_mmB_2",
    "btn_sup_cone_clear",
    "btn_contactArea",
    "label_cone_contact_2",
    "label_cone_contact_low",
    "label_cone_contact_high",
    "dropdwn_density",
    "text_SuppContact",
};

// Both casts yield null for a null widget or another class, and the call then has no effect. Check
// boxes are covered by the QAbstractButton branch.
void SetText(QWidget* widget, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
}

// The range has to be set before the value, because QSlider clamps setValue to its present range:
// with the maximum still at 30, a load of 50 would end at 30. A changed range may itself clamp the
// old value and emit valueChanged, so the slider's handler can run with an intermediate value
// first.
void Apply(QSlider* slider, const SliderLoad& load) {
    slider->setMinimum(load.minimum);
    slider->setMaximum(load.maximum);
    slider->setValue(load.value);
}

/// Each diameter edit shows its slider's value in the desktop's form: the
/// form's own texts are written with a point, and a mode that loads the
/// value a slider already holds changes nothing that would rewrite them.
void ShowSliderValues(const Ui::ToolSupport& ui) {
    const std::pair<QLineEdit*, QSlider*> diameters[] = {
        {ui.edit_SuppContact, ui.slider_SuppContact},
        {ui.text_SuppContact, ui.slider_SuppEditContact},
        {ui.edit_diaBase_cone, ui.slider_diaBase_cone},
        {ui.edit_diaTop_cone, ui.slider_diaTop_cone},
        {ui.edit_diaBase, ui.slider_diaBase},
        {ui.edit_diaTop, ui.slider_diaTop}};
    for (const auto& [edit, slider] : diameters) edit->setText(DiameterText(slider->value()));
    // The tree height is in whole millimetres, so it skips DiameterText: slider value 12 is 12 mm
    // here, but 1.2 mm on a diameter slider.
    ui.edit_treeHeight->setText(QString::number(ui.slider_TreeHeight->value()));
}

/// The whole text of edit is selected on the next turn of the event loop.
void SelectAllLater(QLineEdit* edit) {
    // Waiting one turn lets the event being handled finish first; a mouse press that gives the
    // focus would otherwise place the cursor and drop the selection. With edit as the context
    // object, the call is dropped if the edit is destroyed before then.
    QTimer::singleShot(0, edit, &QLineEdit::selectAll);
}

}  // namespace

ToolSupport::ToolSupport(QWidget* parent)
    : ToolSupport(parent, std::make_unique<MainWindowSupportHost>(parent), MakeSupportTip) {}

// The order of the steps matters. The host and the tool-tips must exist before InitWidgets and the
// combo fills, since ConnectSignals connects to the tool-tips and the base types are asked from
// the host. The translation must be set before InitDensityCombo reads it. UpdateLanguage comes
// last because it refills the combos and fits the height to the final texts.
ToolSupport::ToolSupport(QWidget* parent, std::unique_ptr<SupportPageHost> host,
                         const SupportTipFactory& tooltips)
    : QWidget(parent), ui(std::make_unique<Ui::ToolSupport>()), host_(std::move(host)) {
    ui->setupUi(this);
    QWidget* owner = parentWidget();
    tooltipTree = tooltips(SupportTipKind::Tree, owner);
    tooltipCone = tooltips(SupportTipKind::Cone, owner);
    tooltipStandard = tooltips(SupportTipKind::Standard, owner);
    tooltipContactArea = tooltips(SupportTipKind::ContactArea, owner);
    InitWidgets();
    translation = Translation::Instance();
    InitDensityCombo();
    InitBaseTypeCombos(GetBaseTypeList());
    connect(translation, &Translation::signalLanguageChanged, this, &ToolSupport::UpdateLanguage);
    UpdateLanguage();
}

// Defined here because destroying the unique_ptr to Ui::ToolSupport needs the complete type, which
// ui_ToolSupport.h supplies.
ToolSupport::~ToolSupport() = default;

// ---- Construction ----------------------------------------------------------

void ToolSupport::InitWidgets() {
    MakeFramelessWithShadow(this, 15);
    for (QWidget* frame : QList<QWidget*>{ui->frame_supStandard, ui->frame_supEdit,
                                          ui->frame_supTree, ui->frame_supCone, ui->frame_contact})
        frame->hide();
    const QList<QLineEdit*> edits = {
        ui->edit_SuppContact, ui->text_SuppContact, ui->edit_diaTop_cone, ui->edit_diaBase_cone,
        ui->edit_treeHeight,  ui->edit_diaTop,      ui->edit_diaBase};
    // The filter gives the edits their select-on-focus and take-on-leave behaviour; for the combos
    // it only swallows the wheel.
    for (QLineEdit* edit : edits) edit->installEventFilter(this);
    for (QComboBox* combo : {ui->cb_Base, ui->cb_edit_Base, ui->dropdwn_density})
        combo->installEventFilter(this);
    ConnectSignals();
    // LoadParameters does not touch the check boxes, so this start value is what the first
    // StoreParameters(AUTO) writes as liftModel unless the user changes it.
    ui->cbx_lift->setChecked(true);
    // The desktop's decimal separator, and the point for it.
    validator.setRange(0.0, kEditMaximum, kEditDecimals);
    ShowSliderValues(*ui);
    // One validator serves all seven edits. QLineEdit does not take ownership of it, so it has to
    // remain a member of the page.
    for (QLineEdit* edit : edits) edit->setValidator(&validator);
}

// Buttons are connected by clicked, which setChecked does not emit, so code may set their state
// without running a handler. Sliders are connected by valueChanged, which setValue does emit, so
// loading a value also writes its edit and stores it. The combos and check boxes have no handler:
// StoreParameters reads them when it runs.
void ToolSupport::ConnectSignals() {
    connect(ui->btn_supStandard, &QPushButton::clicked, this, &ToolSupport::_btnStnd_Clicked);
    connect(ui->btn_supTree, &QPushButton::clicked, this, &ToolSupport::_btnTree_Clicked);
    connect(ui->btn_supCone, &QPushButton::clicked, this, &ToolSupport::_btnCone_Clicked);
    connect(ui->btn_sup_edit, &QPushButton::clicked, this, &ToolSupport::_btnEdit_Clicked);
    connect(ui->btn_contactArea, &QPushButton::clicked, this,
            &ToolSupport::_btnContactArea_Clicked);
    connect(ui->btn_Trunk, &QPushButton::clicked, this, &ToolSupport::_btnTrunk_Clicked);
    connect(ui->btn_Branch, &QPushButton::clicked, this, &ToolSupport::_btnBranch_Clicked);
    connect(ui->btn_Back, &QPushButton::clicked, this, &ToolSupport::_btnBackToAuto_Clicked);
    connect(ui->btn_sup_gen, &QPushButton::clicked, this, &ToolSupport::_btnAutoGenerate_Clicked);
    connect(ui->btn_sup_gen_edit, &QPushButton::clicked, this,
            &ToolSupport::_btnEditGenerate_Clicked);
    connect(ui->btn_sup_edit_clear, &QPushButton::clicked, this,
            &ToolSupport::_btnCylClear_Clicked);
    connect(ui->btn_sup_tree_clear, &QPushButton::clicked, this,
            &ToolSupport::_btnTreeClear_Clicked);
    connect(ui->btn_sup_cone_clear, &QPushButton::clicked, this,
            &ToolSupport::_btnConeClear_Clicked);
    connect(ui->slider_SuppContact, &QSlider::valueChanged, this,
            &ToolSupport::_contact_ValueChanged);
    // returnPressed comes from the Enter key and also from eventFilter, which emits it when an
    // edit with text loses the focus. The handler must therefore cope with both.
    connect(ui->edit_SuppContact, &QLineEdit::returnPressed, this,
            &ToolSupport::_contact_TextChanged);
    connect(ui->btn_StandardTooltip, &QPushButton::clicked, this,
            &ToolSupport::TooltipStandard_Clicked);
    connect(tooltipStandard, &SupportTooltip::HidePopup, this,
            &ToolSupport::TooltipStandard_Hiddened);
    connect(ui->slider_SuppEditContact, &QSlider::valueChanged, this,
            &ToolSupport::edit_contact_ValueChanged);
    connect(ui->text_SuppContact, &QLineEdit::returnPressed, this,
            &ToolSupport::edit_contact_TextChanged);
    connect(ui->slider_TreeHeight, &QSlider::valueChanged, this,
            &ToolSupport::treeHeight_ValueChanged);
    connect(ui->edit_treeHeight, &QLineEdit::returnPressed, this,
            &ToolSupport::treeHeight_TextChanged);
    connect(ui->slider_diaTop, &QSlider::valueChanged, this,
            &ToolSupport::treeTopDiameter_ValueChanged);
    connect(ui->edit_diaTop, &QLineEdit::returnPressed, this,
            &ToolSupport::treeTopDiameter_TextChanged);
    connect(ui->slider_diaBase, &QSlider::valueChanged, this,
            &ToolSupport::treeBaseDiameter_ValueChanged);
    connect(ui->edit_diaBase, &QLineEdit::returnPressed, this,
            &ToolSupport::treeBaseDiameter_TextChanged);
    connect(ui->btn_TreeTooltip, &QPushButton::clicked, this, &ToolSupport::TooltipTree_Clicked);
    connect(tooltipTree, &SupportTooltip::HidePopup, this, &ToolSupport::TooltipTree_Hiddened);
    connect(ui->slider_diaTop_cone, &QSlider::valueChanged, this,
            &ToolSupport::coneTopDiameter_ValueChanged);
    connect(ui->edit_diaTop_cone, &QLineEdit::returnPressed, this,
            &ToolSupport::coneTopDiameter_TextChanged);
    connect(ui->slider_diaBase_cone, &QSlider::valueChanged, this,
            &ToolSupport::coneBaseDiameter_ValueChanged);
    connect(ui->edit_diaBase_cone, &QLineEdit::returnPressed, this,
            &ToolSupport::coneBaseDiameter_TextChanged);
    connect(ui->btn_ConeTooltip, &QPushButton::clicked, this, &ToolSupport::TooltipCone_Clicked);
    connect(tooltipCone, &SupportTooltip::HidePopup, this, &ToolSupport::TooltipCone_Hiddened);
    connect(ui->slider_Contact, &QSlider::valueChanged, this, &ToolSupport::Contact_ValueChanged);
    connect(ui->btn_ContactTooltip, &QPushButton::clicked, this,
            &ToolSupport::TooltipContactArea_Clicked);
    connect(tooltipContactArea, &SupportTooltip::HidePopup, this,
            &ToolSupport::TooltipContactArea_Hiddened);
}

// The position in the list is the density level itself: StoreParameters writes currentIndex back
// as densityLevel, so the order of DensityKeys must not change on its own.
void ToolSupport::InitDensityCombo() {
    ui->dropdwn_density->clear();
    const QStringList keys = DensityKeys();
    for (int i = 0; i < keys.size(); ++i)
        ui->dropdwn_density->insertItem(i, translation->GetText(keys[i]));
    ui->dropdwn_density->setCurrentIndex(
        SupportSetting::Instance().GetAutoParameter().densityLevel);
}

// Used once, at construction, to take the positions from the stored settings. Later fills go
// through RefillBaseTypeCombos, which keeps what the user has chosen instead.
void ToolSupport::InitBaseTypeCombos(const QStringList& items) {
    ui->cb_Base->clear();
    ui->cb_edit_Base->clear();
    ui->cb_Base->addItems(items);
    ui->cb_edit_Base->addItems(items);
    ui->cb_Base->setCurrentIndex(SupportSetting::Instance().GetAutoParameter().baseMode);
    ui->cb_edit_Base->setCurrentIndex(SupportSetting::Instance().GetManualParameter().baseType);
}

void ToolSupport::RefillDensityCombo(const QString& low, const QString& medium,
                                     const QString& high) {
    // Read before clear(), which resets the current index to -1. The entries must go in as low,
    // medium, high, because positions 0, 1 and 2 are stored as the density level.
    const int position = ui->dropdwn_density->currentIndex();
    ui->dropdwn_density->clear();
    ui->dropdwn_density->insertItem(0, low);
    ui->dropdwn_density->insertItem(1, medium);
    ui->dropdwn_density->insertItem(2, high);
    ui->dropdwn_density->setCurrentIndex(position);
}

void ToolSupport::RefillBaseTypeCombos(const QStringList& items) {
    // Both positions are read before the lists are emptied. The new list may have another length,
    // since its entries depend on the printer and the tank, so RefilledPosition works out the new
    // position from the old one and the new count.
    const int automatic = ui->cb_Base->currentIndex();
    const int manual = ui->cb_edit_Base->currentIndex();
    ui->cb_Base->clear();
    ui->cb_edit_Base->clear();
    ui->cb_Base->addItems(items);
    ui->cb_edit_Base->addItems(items);
    ui->cb_Base->setCurrentIndex(RefilledPosition(automatic, items.size()));
    ui->cb_edit_Base->setCurrentIndex(RefilledPosition(manual, items.size()));
}

// The printer and tank are asked from the host at each call and nothing is cached, so callers must
// refill the combos to pick up a changed printer or tank.
QStringList ToolSupport::GetBaseTypeList() const {
    QStringList items;
    for (const QString& key : BaseTypeKeys(host_->PrinterType(), host_->TankType()))
        items << Translation::Instance()->GetText(key);
    return items;
}

// The comparison uses the words of the present language. The combos must therefore hold texts of
// that same language when StoreParameters runs, which is why UpdateLanguage refills them.
int ToolSupport::BaseTypeFromText(const QString& text) const {
    Translation* t = Translation::Instance();
    return SupportPageRules::BaseTypeFromText(text, t->GetText("L_HONEYCOMB"),
                                              t->GetText("L_BRIM"));
}

// ---- Language and size -----------------------------------------------------

void ToolSupport::UpdateLanguage() {
    // Fonts and texts both change the size hints, so they are set first and FitPageHeight measures
    // last.
    UpdateFonts();
    for (const KeyedText& entry : kKeyedTexts) {
        SetText(findChild<QWidget*>(entry.objectName), translation->GetText(entry.key));
    }
    RefillDensityCombo(translation->GetText("M_DENSITY_LOW"),
                       translation->GetText("M_DENSITY_MEDIUM"),
                       translation->GetText("M_DENSITY_HIGH"));
    RefillBaseTypeCombos(GetBaseTypeList());
    ui->label_BaseT->setText(translation->GetText("L_BASE"));
    ui->label_edit_BaseT->setText(translation->GetText("L_BASE"));
    FitPageHeight();
}

void ToolSupport::UpdateFonts() {
    for (const char* name : kFontWidgets) {
        // Names without a widget in the form are passed over.
        if (QWidget* widget = findChild<QWidget*>(name))
            CustomFont::Instance().SetFont(widget, CustomFont::Regular, 14, 0, false);
    }
}

void ToolSupport::FitPageHeight() {
    // The inner column takes the height of what it shows: at the form's
    // 1451 px its expanding spacer would push the cone, tree and contact-area
    // headers below the fitted page. Then the heights the form gives now,
    // not those of the last layout pass.
    ui->formLayout->invalidate();
    // The height comes from the size hint just recalculated, and activate() then lays the column
    // out at once. Without it, the heights read below would be those of the previous mode until
    // the event loop ran the layout.
    ui->SupportLayout->resize(ui->SupportLayout->width(), ui->formLayout->sizeHint().height());
    ui->formLayout->activate();
    QWidget* frame = ui->frame_supStandard;
    for (QWidget* candidate :
         QList<QWidget*>{ui->frame_supStandard, ui->frame_supEdit, ui->frame_supCone,
                         ui->frame_supTree, ui->frame_contact}) {
        // isHidden() tells whether the frame itself was hidden, even while the whole page is not
        // on screen; isVisible() would be false for every frame then. SetSupportMode shows at most
        // one frame, so the first match is the one. During construction all are hidden and the
        // standard frame is the fallback.
        if (!candidate->isHidden()) {
            frame = candidate;
            break;
        }
    }
    const int headers[4] = {ui->frame->height(), ui->frame_2->height(), ui->frame_3->height(),
                            ui->frame_4->height()};
    // setFixedSize pins minimum and maximum together, so the page changes its height only through
    // this call and must be fitted again after each change of frame or text.
    setFixedSize(200, PageHeight(ui->label_Support->height(), headers, frame->height()));
}

// ---- Modes -----------------------------------------------------------------

void ToolSupport::SetSupportMode(SupportMode newMode) {
    // Asking for the present mode does nothing at all: no reload and no signal. The button
    // handlers rely on this when the header of the open section is pressed again.
    if (newMode == mode) return;
    if (generating_) {
        qWarning().noquote() << "SetSupportMode: a generation runs; the mode stays"
                             << SupportModeToString(mode);
        return;
    }
    // Has to be set before the steps below: RefreshForSelection tests it, and the slider handlers
    // triggered by LoadParameters store into the group it names. With the old mode still set,
    // loading the branch values would overwrite the trunk's, as both modes share the same two
    // diameter sliders.
    mode = newMode;
    for (QWidget* widget :
         QList<QWidget*>{ui->frame_supStandard, ui->frame_supCone, ui->frame_supEdit,
                         ui->frame_supTree, ui->frame_contact, ui->btn_StandardTooltip,
                         ui->btn_TreeTooltip, ui->btn_ConeTooltip, ui->btn_ContactTooltip})
        widget->hide();
    switch (mode) {
        case AUTO:
            ui->frame_supStandard->show();
            ui->btn_StandardTooltip->show();
            break;
        case USER:
            ui->frame_supEdit->show();
            ui->btn_StandardTooltip->show();
            break;
        case CONE:
            ui->frame_supCone->show();
            ui->btn_ConeTooltip->show();
            break;
        case TREE:
            // Brings the Trunk and Branch buttons in line with the selection before the frame
            // appears.
            RefreshForSelection();
            ui->frame_supTree->show();
            ShowTrunkHeightRow(true);
            ui->btn_TreeTooltip->show();
            break;
        case TREEBRANCH:
            ui->frame_supTree->show();
            // Branches have no height of their own; StoreParameters writes trunkHeight for TREE
            // only.
            ShowTrunkHeightRow(false);
            ui->btn_TreeTooltip->show();
            break;
        case CONTACTAREA:
            RefreshForSelection();
            ui->frame_contact->show();
            ui->btn_ContactTooltip->show();
            break;
        default:
            break;
    }
    // Must come before LoadParameters: moving a contact slider stores the whole group, including
    // the base type read from the combo's text, so the combo should already list what the present
    // printer and tank offer.
    RefillBaseTypeCombos(GetBaseTypeList());
    LoadParameters(mode);
    FitPageHeight();
    // Keeps the position that LoadParameters has just set for AUTO; only the texts are written
    // anew.
    RefillDensityCombo(translation->GetText("M_DENSITY_LOW"),
                       translation->GetText("M_DENSITY_MEDIUM"),
                       translation->GetText("M_DENSITY_HIGH"));
    // Emitted last, so that receivers find the frame, the parameters and the height already in
    // their new state.
    emit signalSuppotModeChanegd(mode);
}

void ToolSupport::ShowTrunkHeightRow(bool shown) {
    for (QWidget* widget : QList<QWidget*>{ui->slider_TreeHeight, ui->label_treeHeight,
                                           ui->label_mmHeight, ui->edit_treeHeight})
        widget->setVisible(shown);
}

void ToolSupport::RefreshForSelection() {
    // Outside TREE and CONTACTAREA the page shows nothing that depends on the selection, so other
    // modes return without asking the host.
    if (generating_) return;
    if (mode != TREE && mode != CONTACTAREA) return;
    const QList<ModelInfo> records = host_->SelectedModels();
    if (mode == TREE) {
        for (const ModelInfo& record : records)
            ui->btn_Branch->setEnabled(record.treeSupportCount > 0);
        // setChecked does not emit clicked, so the buttons fall back to Trunk without another mode
        // change.
        ui->btn_Trunk->setChecked(true);
        ui->btn_Branch->setChecked(false);
        return;
    }
    // Signals are blocked because the value is only being shown: without this, setValue would run
    // Contact_ValueChanged and send the number back to the host as if the user had moved the
    // slider. The earlier blocking state is kept and put back at the end.
    const bool blocked = ui->slider_Contact->blockSignals(true);
    bool found = false;
    for (const ModelInfo& record : records) {
        // The first selected model with a support type other than 0 supplies the value. If none
        // has one, the slider keeps its position and is disabled.
        if (record.supportType == 0) continue;
        ui->slider_Contact->setValue(ToSliderValue(record.supportDepthAdjust, 10));
        found = true;
        break;
    }
    ui->slider_Contact->setEnabled(found);
    ui->slider_Contact->blockSignals(blocked);
}

void ToolSupport::_btnStnd_Clicked() {
    if (mode != AUTO) SetSupportMode(AUTO);
}

void ToolSupport::_btnEdit_Clicked() {
    if (mode != USER) SetSupportMode(USER);
}

void ToolSupport::_btnBackToAuto_Clicked() {
    SetSupportMode(AUTO);
}

// Like the tree and contact-area handlers, this depends on SetSupportMode to ignore a request for
// the mode already open.
void ToolSupport::_btnCone_Clicked() {
    SetSupportMode(CONE);
}

void ToolSupport::_btnTree_Clicked() {
    SetSupportMode(TREE);
}

void ToolSupport::_btnContactArea_Clicked() {
    SetSupportMode(CONTACTAREA);
}

void ToolSupport::_btnTrunk_Clicked() {
    // A click on a checkable button that is already checked unchecks it. Checking it again here
    // makes Trunk and Branch act as a pair in which exactly one stays down.
    if (!ui->btn_Trunk->isChecked()) ui->btn_Trunk->setChecked(true);
    ui->btn_Branch->setChecked(false);
    SetSupportMode(TREE);
}

void ToolSupport::_btnBranch_Clicked() {
    if (!ui->btn_Branch->isChecked()) ui->btn_Branch->setChecked(true);
    ui->btn_Trunk->setChecked(false);
    SetSupportMode(TREEBRANCH);
}

// ---- Generation and clearing -----------------------------------------------

bool ToolSupport::RunGeneration(SupportMode generated) {
    // Returns true only when the host has started the work; the result arrives later through
    // OnGenerationFinished. A run already in progress or an empty selection gives false before any
    // window opens.
    if (generating_) return false;
    // Without a selection there is nothing to generate for, and a progress
    // window opened for it would never reach its end.
    if (host_->SelectedModels().isEmpty()) {
        qWarning().noquote() << "Support generation without a selected model:"
                             << SupportModeToString(generated);
        return false;
    }
    host_->ShowProgress(generated == AUTO ? GENERATE_AUTO : GENERATE_USER,
                        translation->GetText("M_GENERATE"), translation->GetText("L_SUP_CALCU"));
    // Set before the host is called, since OnGenerationFinished ignores a result while no
    // generation is marked as running. A callback that came during the GenerateSupport call itself
    // would otherwise be lost and the page would stay disabled.
    generating_ = true;
    setEnabled(false);
    // The callback may outlive the page, so it holds a QPointer, which becomes null when the page
    // is destroyed, rather than a plain this.
    QPointer<ToolSupport> page(this);
    const bool started = host_->GenerateSupport(generated, [page, generated](bool made) {
        if (page) page->OnGenerationFinished(generated, made);
    });
    // When the start fails, the lock is undone here instead of waiting for a callback.
    if (!started) {
        setEnabled(true);
        generating_ = false;
    }
    return started;
}

void ToolSupport::OnGenerationFinished(SupportMode generated, bool made) {
    // A result that arrives when no generation is marked as running is dropped, so a repeated
    // callback cannot change the mode.
    if (!generating_) return;
    setEnabled(true);
    // Must be cleared before SetSupportMode, which refuses every change while it is set. Only a
    // successful manual run returns to AUTO; after a failed one the user stays on the edit page
    // with the same values.
    generating_ = false;
    if (made && generated == USER) SetSupportMode(AUTO);
}

void ToolSupport::_btnAutoGenerate_Clicked() {
    // Tested before storing, so a running generation does not have its parameters replaced. The
    // store itself is needed because changes to the density, base type and check boxes are not
    // saved when they are made.
    if (generating_) return;
    StoreParameters(AUTO);
    RunGeneration(AUTO);
}

void ToolSupport::_btnEditGenerate_Clicked() {
    if (generating_) return;
    StoreParameters(USER);
    RunGeneration(USER);
}

void ToolSupport::ClearKind(SupportMode kind) {
    if (generating_) return;
    host_->ClearSupports(kind);
}

void ToolSupport::_btnCylClear_Clicked() {
    ClearKind(AUTO);
}

void ToolSupport::_btnConeClear_Clicked() {
    ClearKind(CONE);
}

// The guard is repeated here although ClearKind has it, because otherwise the buttons would still
// be switched to Trunk. Coming from TREEBRANCH, _btnTrunk_Clicked also reloads the trunk
// parameters; in TREE it only sets the buttons.
void ToolSupport::_btnTreeClear_Clicked() {
    if (generating_) return;
    ClearKind(TREE);
    _btnTrunk_Clicked();
}

// Runs for changes by the user only, as RefreshForSelection blocks the slider's signals. The host
// receives the slider's integer unconverted.
void ToolSupport::Contact_ValueChanged(int value) {
    if (generating_) return;
    host_->SetContactArea(value);
}

// ---- Parameters ------------------------------------------------------------

void ToolSupport::LoadParameters(SupportMode loaded) {
    // Each group below is copied before the first slider moves. This matters because every move
    // runs a handler that stores all sliders of the mode, including those still showing old
    // values; the copy keeps the values that remain to be loaded, and the later moves store them
    // again.
    SupportSetting& settings = SupportSetting::Instance();
    switch (loaded) {
        case AUTO: {
            const SupportAutoParameter group = settings.GetAutoParameter();
            Apply(ui->slider_SuppContact,
                  {kContactMinimum, kContactMaximum, ToSliderValue(group.contactDiameter, 10)});
            // The contact slider's handler may already have stored the density that the combo
            // showed before, so this value has to come from the copy.
            ui->dropdwn_density->setCurrentIndex(group.densityLevel);
            break;
        }
        case USER: {
            const SupportManualParameter group = settings.GetManualParameter();
            Apply(ui->slider_SuppEditContact,
                  {kContactMinimum, kContactMaximum, ToSliderValue(group.contactDiameter, 10)});
            break;
        }
        case CONE: {
            const SupportConeParameter group = settings.GetConeParameter();
            // Base before top: the range of the top depends on the value the base slider really
            // took, so it is read back from the slider and not from the group.
            Apply(ui->slider_diaBase_cone, ConeBaseLoad(group.baseDiameter));
            Apply(ui->slider_diaTop_cone,
                  ConeTopLoad(group.topDiameter, ui->slider_diaBase_cone->value()));
            break;
        }
        case TREE: {
            const QList<ModelInfo> records = host_->SelectedModels();
            // first() may not be called on an empty list, so without a selection the floor height
            // is taken as 0 and the list of heights stays empty. Otherwise the floor of the first
            // selected model counts for all.
            const int floorTop =
                records.isEmpty() ? 0 : host_->FloorsHeight(records.first().floorIndex);
            QList<ModelHeights> heights;
            // Each selected model contributes the lowest and highest z of its box, from which
            // TrunkHeightLoad makes the slider's range and value.
            for (const ModelInfo& record : records)
                heights.append({record.modelBox.GetMin().z(), record.modelBox.GetMax().z()});
            const SupportTrunkParameter group = settings.GetTrunkParameter();
            Apply(ui->slider_TreeHeight, TrunkHeightLoad(heights, floorTop));
            Apply(ui->slider_diaBase, TrunkBaseLoad(group.bottomDiameter));
            Apply(ui->slider_diaTop, TrunkTopLoad(group.topDiameter, ui->slider_diaBase->value()));
            break;
        }
        case TREEBRANCH: {
            const SupportBranchParameter branch = settings.GetBranchParameter();
            const SupportTrunkParameter trunk = settings.GetTrunkParameter();
            // The range of the branch base also depends on the trunk's stored top diameter, so a
            // change of the trunk shows up here the next time the branch mode is opened. The top
            // then follows from the base slider, as for the trunk.
            Apply(ui->slider_diaBase, BranchBaseLoad(branch.bottomDiameter, trunk.topDiameter));
            Apply(ui->slider_diaTop,
                  BranchTopLoad(branch.topDiameter, ui->slider_diaBase->value()));
            break;
        }
        default:
            break;
    }
}

// Writes what the widgets show into the group of one mode. Diameters are divided by 10.0 to give
// millimetres: slider value 15 is stored as 1.5. Modes without a group here, such as CONTACTAREA,
// store nothing.
void ToolSupport::StoreParameters(SupportMode stored) {
    SupportSetting& settings = SupportSetting::Instance();
    switch (stored) {
        case AUTO: {
            // The group is built anew, so each field kept in it must be set here; one added to the
            // struct alone would lose its stored value at the next slider move. The manual group
            // works the same way.
            SupportAutoParameter group;
            group.densityLevel = ui->dropdwn_density->currentIndex();
            group.contactDiameter = ui->slider_SuppContact->value() / 10.0;
            group.innerSupport = ui->cbx_innerSupport->isChecked();
            group.liftModel = ui->cbx_lift->isChecked();
            group.baseMode = BaseTypeFromText(ui->cb_Base->currentText());
            settings.SetAutoParameter(group);
            break;
        }
        case USER: {
            SupportManualParameter group;
            group.contactDiameter = ui->slider_SuppEditContact->value() / 10.0;
            group.baseType = BaseTypeFromText(ui->cb_edit_Base->currentText());
            settings.SetManualParameter(group);
            break;
        }
        case CONE: {
            // Starts from the stored group so that fields this page does not set survive. The
            // trunk and branch groups are handled alike.
            SupportConeParameter group = settings.GetConeParameter();
            group.topDiameter = ui->slider_diaTop_cone->value() / 10.0;
            group.baseDiameter = ui->slider_diaBase_cone->value() / 10.0;
            settings.SetConeParameter(group);
            break;
        }
        case TREE: {
            SupportTrunkParameter group = settings.GetTrunkParameter();
            // Not divided: this slider already counts whole millimetres.
            group.trunkHeight = ui->slider_TreeHeight->value();
            group.topDiameter = ui->slider_diaTop->value() / 10.0;
            group.bottomDiameter = ui->slider_diaBase->value() / 10.0;
            settings.SetTrunkParameter(group);
            break;
        }
        case TREEBRANCH: {
            SupportBranchParameter group = settings.GetBranchParameter();
            group.topDiameter = ui->slider_diaTop->value() / 10.0;
            group.bottomDiameter = ui->slider_diaBase->value() / 10.0;
            settings.SetBranchParameter(group);
            break;
        }
        default:
            break;
    }
}

void ToolSupport::_contact_ValueChanged(int value) {
    // setText on the edit does not emit returnPressed, so writing the text cannot loop back to the
    // slider.
    ui->edit_SuppContact->setText(DiameterText(value));
    StoreParameters(mode);
}

void ToolSupport::edit_contact_ValueChanged(int value) {
    ui->text_SuppContact->setText(DiameterText(value));
    StoreParameters(mode);
}

void ToolSupport::coneBaseDiameter_ValueChanged(int value) {
    // Lowering the maximum may clamp the top slider, whose own handler then rewrites its text and
    // stores the group. The final store below therefore sees a top that fits the new base.
    ui->slider_diaTop_cone->setMaximum(TopMaximumBelow(ui->slider_diaBase_cone->value(), CONE));
    ui->edit_diaBase_cone->setText(DiameterText(value));
    StoreParameters(mode);
}

void ToolSupport::coneTopDiameter_ValueChanged(int value) {
    ui->edit_diaTop_cone->setText(DiameterText(value));
    StoreParameters(mode);
}

void ToolSupport::treeBaseDiameter_ValueChanged(int value) {
    ui->edit_diaBase->setText(DiameterText(value));
    // The two tree modes share these sliders, and the limit of the top depends on which of them is
    // open, so the mode is handed on. The text is written first, but the store has to wait for the
    // clamped top.
    if (mode == TREE || mode == TREEBRANCH)
        ui->slider_diaTop->setMaximum(TopMaximumBelow(ui->slider_diaBase->value(), mode));
    StoreParameters(mode);
}

void ToolSupport::treeTopDiameter_ValueChanged(int value) {
    ui->edit_diaTop->setText(DiameterText(value));
    StoreParameters(mode);
}

void ToolSupport::treeHeight_ValueChanged(int value) {
    ui->edit_treeHeight->setText(QString::number(value));
    StoreParameters(mode);
}

// ContactTyped decides from the typed tenths and the slider's present value whether to rewrite the
// text, move the slider or both. A rewrite is needed where the slider does not move, because
// valueChanged is not emitted then and the edit would keep what was typed.
void ToolSupport::TakeContactText(QLineEdit* edit, QSlider* slider) {
    const TypedOutcome outcome = ContactTyped(TypedTenths(edit->text()), slider->value());
    if (outcome.rewriteText) edit->setText(DiameterText(outcome.textValue));
    if (outcome.setSlider) slider->setValue(outcome.sliderValue);
    SelectAllLater(edit);
}

// high is the upper limit for typed values and may differ from the slider's own maximum. diameter
// selects the unit: tenths shown through DiameterText when true, whole millimetres when false.
void ToolSupport::TakeBoundedText(QLineEdit* edit, QSlider* slider, int high, bool diameter) {
    const int typed = diameter ? TypedTenths(edit->text()) : TypedMillimetres(edit->text());
    const TypedOutcome outcome = BoundedTyped(typed, slider->value(), slider->minimum(),
                                              slider->maximum(), slider->minimum(), high);
    auto show = [diameter](int value) {
        return diameter ? DiameterText(value) : QString::number(value);
    };
    // The slider moves first because its handler writes the edit as well; the text chosen below is
    // then the one that stays.
    if (outcome.setSlider) slider->setValue(outcome.sliderValue);
    if (outcome.rewriteText) edit->setText(show(outcome.textValue));
    // A value the slider's own range bounded shows what it took.
    else if (typed != slider->value())
        edit->setText(show(slider->value()));
    SelectAllLater(edit);
}

void ToolSupport::_contact_TextChanged() {
    TakeContactText(ui->edit_SuppContact, ui->slider_SuppContact);
}

void ToolSupport::edit_contact_TextChanged() {
    TakeContactText(ui->text_SuppContact, ui->slider_SuppEditContact);
}

void ToolSupport::coneBaseDiameter_TextChanged() {
    TakeBoundedText(ui->edit_diaBase_cone, ui->slider_diaBase_cone,
                    ui->slider_diaBase_cone->maximum(), true);
}

void ToolSupport::coneTopDiameter_TextChanged() {
    // The limit is ten tenths below the base: with the base at 30 (3.0 mm), the limit passed on
    // for the top is 20 (2.0 mm).
    TakeBoundedText(ui->edit_diaTop_cone, ui->slider_diaTop_cone,
                    ui->slider_diaBase_cone->value() - 10, true);
}

void ToolSupport::treeBaseDiameter_TextChanged() {
    TakeBoundedText(ui->edit_diaBase, ui->slider_diaBase, ui->slider_diaBase->maximum(), true);
}

void ToolSupport::treeTopDiameter_TextChanged() {
    // For the tree the gap is three tenths: a base of 30 (3.0 mm) gives a limit of 27 (2.7 mm) for
    // the top.
    TakeBoundedText(ui->edit_diaTop, ui->slider_diaTop, ui->slider_diaBase->value() - 3, true);
}

void ToolSupport::treeHeight_TextChanged() {
    // The only edit read in whole millimetres, hence false.
    TakeBoundedText(ui->edit_treeHeight, ui->slider_TreeHeight, ui->slider_TreeHeight->maximum(),
                    false);
}

// ---- Tool-tips -------------------------------------------------------------

void ToolSupport::ShowTooltip(QAbstractButton* button, QWidget* popup) {
    // The click has already toggled the button, so checked means it was just switched on. A click
    // that switches it off shows nothing.
    if (button->isChecked() && popup) popup->show();
}

void ToolSupport::TooltipTree_Clicked() {
    ShowTooltip(ui->btn_TreeTooltip, tooltipTree);
}

void ToolSupport::TooltipTree_Hiddened() {
    // Releases the button when the pop-up goes away by itself, so that the next click checks it
    // and opens the pop-up again. The other three tool-tips follow the same pattern.
    ui->btn_TreeTooltip->setChecked(false);
}

void ToolSupport::TooltipCone_Clicked() {
    ShowTooltip(ui->btn_ConeTooltip, tooltipCone);
}

void ToolSupport::TooltipCone_Hiddened() {
    ui->btn_ConeTooltip->setChecked(false);
}

void ToolSupport::TooltipStandard_Clicked() {
    ShowTooltip(ui->btn_StandardTooltip, tooltipStandard);
}

void ToolSupport::TooltipStandard_Hiddened() {
    ui->btn_StandardTooltip->setChecked(false);
}

void ToolSupport::TooltipContactArea_Clicked() {
    ShowTooltip(ui->btn_ContactTooltip, tooltipContactArea);
}

void ToolSupport::TooltipContactArea_Hiddened() {
    ui->btn_ContactTooltip->setChecked(false);
}

// ---- Events ----------------------------------------------------------------

bool ToolSupport::eventFilter(QObject* watched, QEvent* event) {
    // Wheel events are swallowed for all watched widgets; a combo under the pointer would
    // otherwise change its choice while the user scrolls.
    if (event->type() == QEvent::Wheel) return true;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit) return false;
    if (event->type() == QEvent::FocusIn) {
        SelectAllLater(edit);
        // One saved text is enough for all edits: the edit being left gets its FocusOut before the
        // next one gets FocusIn, so the text still belongs to the edit that is restored below.
        savedText = edit->text();
    } else if (event->type() == QEvent::FocusOut) {
        if (edit->text().isEmpty()) {
            edit->setText(savedText);
        } else {
            // Leaving an edit takes its text just as Enter does. QLineEdit holds Enter back while
            // its validator does not accept the text, but this direct emit does not, so the
            // handlers also receive unfinished input.
            emit edit->returnPressed();
            // The handler has just queued a selectAll for this edit. The deselect is queued after
            // it and so runs later, leaving no selection in an edit without focus.
            QTimer::singleShot(0, edit, &QLineEdit::deselect);
        }
    }
    // Returning false lets the widget process the focus event itself too.
    return false;
}

void ToolSupport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    move(108, 57);
    if (keepModeOnShow) {
        SetSupportMode(mode);
        keepModeOnShow = false;
    } else {
        // hideEvent has left the mode at NOTSUPPORT, so this counts as a change and the standard
        // page is set up and loaded in full.
        SetSupportMode(AUTO);
    }
}

void ToolSupport::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Assigned directly instead of through SetSupportMode, so no frame changes and no signal is
    // emitted while the page disappears.
    mode = NOTSUPPORT;
}

// Left empty on purpose of effect: QWidget's own handler would ignore the press and pass it to the
// parent, while here it stays accepted and ends at the page.
void ToolSupport::mousePressEvent(QMouseEvent*) {}
