/*
 * Lets the user pick the units of the editor through a combo whose row numbers are the
 * EditorSetting values themselves. Showing the panel loads the stored units into the combo, and
 * hiding it stores a changed row; between the two, the choice lives in the combo alone. A language
 * change rebuilds the rows.
 */
#include "View/PrinterSetting/menu_EditorSettings.h"

#include <QEvent>

#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Setting/EditorSetting.h"
#include "View/Fonts/CustomFont.h"
#include "ui_menu_editorsettings.h"

menu_EditorSettings::menu_EditorSettings(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::menu_editorsettings>()) {
    ui_->setupUi(this);

    MakeFramelessWithShadow(this);

    ui_->dropdown_Units->installEventFilter(this);
    connect(ui_->dropdown_Units, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &menu_EditorSettings::Units_currentIndexChanged);

    // Set before UpdateLanguage runs, since that reads every text through this pointer.
    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &menu_EditorSettings::UpdateLanguage);
    UpdateLanguage();
}

menu_EditorSettings::~menu_EditorSettings() = default;

bool menu_EditorSettings::eventFilter(QObject* watched, QEvent* event) {
    // Passed on, a wheel turn over the combo could step it to the other row, and hideEvent would
    // then store it.
    if (event->type() == QEvent::Wheel) return true;
    return QWidget::eventFilter(watched, event);
}

void menu_EditorSettings::on_btn_EditorSettings_exit_clicked() {
    // Closing hides the panel, so hideEvent does the storing and nothing is saved here.
    close();
}

void menu_EditorSettings::Units_currentIndexChanged(int) {}

void menu_EditorSettings::UpdateLanguage() {
    CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(ui_->label_Title, CustomFont::Regular, 14, 0, false);
    fonts.SetFont(ui_->label_Display, CustomFont::Regular, 14, 0, false);
    fonts.SetFont(ui_->dropdown_Units, CustomFont::Regular, 14, 0, false);
    fonts.SetFont(ui_->label_SizeOBJ, CustomFont::Regular, 12, 0, false);

    ui_->label_Title->setText(translation_->GetText("L_EDITORSETTINGS"));
    ui_->label_Display->setText(translation_->GetText("L_DISPLAYUNITS"));
    ui_->label_SizeOBJ->setText(translation_->GetText("L_SIZE_OBJ"));

    const QString inch = translation_->GetText("L_INCH");
    const QString mm = translation_->GetText("L_MM");
    // Cleared first, as insertItem would otherwise add a second pair of rows at each language
    // change.
    ui_->dropdown_Units->clear();
    ui_->dropdown_Units->insertItem(EditorSetting::MM, mm);
    ui_->dropdown_Units->insertItem(EditorSetting::INCH, inch);
    ui_->dropdown_Units->setCurrentIndex(EditorSetting::MM);
}

void menu_EditorSettings::showEvent(QShowEvent* event) {
    // A stored value other than a row shows as the millimetres it gives.
    ui_->dropdown_Units->setCurrentIndex(EditorSetting::Instance()->GetUnits());
    QWidget::showEvent(event);
}

void menu_EditorSettings::hideEvent(QHideEvent* event) {
    // Only a change is stored: a stored value other than a row is kept
    // unless the user picks the other units.
    const int row = ui_->dropdown_Units->currentIndex();
    // With nothing selected the row is -1, which matches neither value, so nothing is stored.
    if ((row == EditorSetting::MM || row == EditorSetting::INCH) &&
        row != EditorSetting::Instance()->GetUnits())
        EditorSetting::Instance()->SetUnits(row);
    QWidget::hideEvent(event);
}
