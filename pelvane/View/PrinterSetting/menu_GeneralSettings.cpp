/*
 * Switches the language as soon as a combo row is chosen, and keeps the feedback consent in the
 * check box until the panel closes. Combo rows follow the menu order while the translation works
 * with language indices, so two static helpers convert between them. Showing the panel reloads the
 * consent and forgets earlier clicks; closing writes it only after a new click.
 */
#include "View/PrinterSetting/menu_GeneralSettings.h"

#include <QCloseEvent>
#include <QFontMetrics>

#include "Common/JovConfigWrapper.h"
#include "Common/Languages.h"
#include "Common/StringHelper.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "Setting/SettingKeys.h"
#include "View/Fonts/CustomFont.h"
#include "ui_menu_generalsettings.h"

namespace {

constexpr int kPanelWidth = 348;
constexpr int kPanelHeight = 224;
constexpr int kConsentTextWidth = 263;

}  // namespace

menu_GeneralSettings::menu_GeneralSettings(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::menu_GeneralSettings>()) {
    ui_->setupUi(this);
    // Rows in the order the user sees them, not the order of the indices.
    for (int row = 0; row < LanguageInfo::Count(); ++row)
        ui_->dropdown_Language->addItem(LanguageInfo::AtMenuRow(row)->MenuName());

    MakeFramelessWithShadow(this);
    ui_->dropdown_Language->installEventFilter(this);
    // Connected after the rows are filled: the first addItem makes row 0 current, and with the
    // slot attached that would switch the language while translation_ is still null.
    connect(ui_->dropdown_Language, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &menu_GeneralSettings::Language_CurrentIndexChanged);
    // Only a click by the user counts as an answer; loading the box does not.
    connect(ui_->cbx_AutoFeedBack, &QCheckBox::clicked, this, [this] { consentAnswered_ = true; });

    translation_ = Translation::Instance();
    connect(translation_, &Translation::signalLanguageChanged, this,
            &menu_GeneralSettings::UpdateLanguage);

    // Selecting a row other than the current one runs Language_CurrentIndexChanged at once, so
    // translation_ has to be set by now. For -1 the selection stays as it is.
    const int row = RowOfLanguageIndex(translation_->GetLanguageIndex());
    if (row >= 0) ui_->dropdown_Language->setCurrentIndex(row);
    UpdateLanguage();
}

menu_GeneralSettings::~menu_GeneralSettings() = default;

int menu_GeneralSettings::LanguageIndexOfRow(int row) {
    // AtMenuRow gives null for a row without a language, so the pointer is tested before IndexOf
    // dereferences it.
    const LanguageInfo* language = LanguageInfo::AtMenuRow(row);
    return language ? LanguageInfo::IndexOf(*language) : -1;
}

int menu_GeneralSettings::RowOfLanguageIndex(int index) {
    return LanguageInfo::IsIndex(index) ? LanguageInfo::At(index).menuRow : -1;
}

int menu_GeneralSettings::PanelHeightFor(int consentTextHeight) {
    // A text 60 high gives 242; one of 50 or less gives the fixed 224.
    return consentTextHeight > 50 ? consentTextHeight + 182 : kPanelHeight;
}

bool menu_GeneralSettings::eventFilter(QObject* watched, QEvent* event) {
    // Passed on, a wheel turn over the combo could switch the language of the whole interface.
    if (event->type() == QEvent::Wheel) return true;
    return QWidget::eventFilter(watched, event);
}

void menu_GeneralSettings::on_btn_General_Settings_exit_clicked() {
    close();
}

void menu_GeneralSettings::Language_CurrentIndexChanged(int id) {
    const int index = LanguageIndexOfRow(id);
    if (index >= 0) {
        // The fonts switch first, so that UpdateLanguage, run by signalLanguageChanged, asks
        // CustomFont with the new index already set.
        CustomFont::Instance().SetLanguageIndex(index);
        translation_->SetLanguage(index);
    }
    const QFont font = CustomFont::Instance().GetFont(CustomFont::Regular, 12, 0, false);
    // Measured after the switch and in the font size UpdateLanguage gives the consent label. The
    // text wraps at kConsentTextWidth; the 1000 is only room to grow, not the height returned.
    const QRect measured =
        QFontMetrics(font).boundingRect(QRect(0, 0, kConsentTextWidth, 1000), Qt::TextWordWrap,
                                        translation_->GetText("C_AUTOFEEDBACK"));
    setFixedSize(kPanelWidth, PanelHeightFor(measured.height()));
}

// Leaves the combo rows alone, which also keeps the combo from firing Language_CurrentIndexChanged
// again while that slot is still running.
void menu_GeneralSettings::UpdateLanguage() {
    CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(ui_->label_Title, CustomFont::Regular, 14, 0, false);
    fonts.SetFont(ui_->label_Language, CustomFont::Regular, 14, 0, false);
    fonts.SetFont(ui_->dropdown_Language, CustomFont::Regular, 14, 0, false);
    fonts.SetFont(ui_->label_AutoFeedback, CustomFont::Regular, 14, 0, false);
    fonts.SetFont(ui_->label_AutoFeedbackCbx, CustomFont::Regular, 12, 0, false);

    ui_->label_Title->setText(translation_->GetText("L_GENRALSETTINGS"));
    ui_->label_Language->setText(translation_->GetText("L_LANGUAGE"));
    ui_->label_AutoFeedback->setText(translation_->GetText("L_AUTOFEEDBACK"));
    ui_->label_AutoFeedbackCbx->setText(translation_->GetText("C_AUTOFEEDBACK"));
}

void menu_GeneralSettings::showEvent(QShowEvent* event) {
    const QString stored = JovConfigWrapper::Instance().getSettingsRegistry(
        AutoFeedBackKey(), QStringLiteral("False"));
    ui_->cbx_AutoFeedBack->setChecked(StringToBool(stored));
    // Also drops a click made before the panel was hidden without a close; its tick has just been
    // replaced by the stored one.
    consentAnswered_ = false;
    QWidget::showEvent(event);
}

void menu_GeneralSettings::closeEvent(QCloseEvent* event) {
    // A close without an answer keeps the stored consent as it is.
    if (consentAnswered_) {
        const QString text = BoolToString(ui_->cbx_AutoFeedBack->isChecked());
        JovConfigWrapper& config = JovConfigWrapper::Instance();
        config.setSettingsRegistry(AutoFeedBackKey(), text);
        // One answer decides both settings, so both get the same text.
        config.setSettingsRegistry(PrivacyKey(), text);
        consentAnswered_ = false;
    }
    event->accept();
}
