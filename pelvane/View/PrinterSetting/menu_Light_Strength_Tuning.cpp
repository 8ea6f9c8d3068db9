/*
 * Shows a slider whose range, steps, tick labels and picture are set together for the printer
 * model. SetPrinterName picks the scale and belongs before SetValue, because the slider clamps a
 * value to the range in force at that moment. OK only announces itself by a signal, and the
 * receiver fetches the number with GetValue. Showing and closing the dialog are reported through
 * signalVisibilityChanged.
 */
#include "View/PrinterSetting/menu_Light_Strength_Tuning.h"

#include <QCloseEvent>
#include <QPixmap>

#include "Common/JovConfigWrapper.h"
#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "View/Fonts/CustomFont.h"
#include "ui_menu_Light_Strength_Tuning.h"

menu_Light_Strength_Tuning::menu_Light_Strength_Tuning(QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::menu_Light_Strength_Tuning>()),
      translation_(Translation::Instance()) {
    ui_->setupUi(this);
    MakeFramelessWithShadow(this);
    connect(translation_, &Translation::signalLanguageChanged, this,
            &menu_Light_Strength_Tuning::UpdateLanguage);
    UpdateLanguage();
}

menu_Light_Strength_Tuning::~menu_Light_Strength_Tuning() = default;

void menu_Light_Strength_Tuning::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    // The element type is spelled out so that widgets of different classes can share one loop.
    for (QWidget* w : std::initializer_list<QWidget*>{ui_->label_Title, ui_->label_LST_Title,
                                                      ui_->btn_LST_Cancel, ui_->btn_LST_OK})
        fonts.SetFont(w, CustomFont::Regular, 14);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_->label_LST_L1, ui_->label_LST_L2, ui_->label_LST_L3,
                                         ui_->label_LST_L4, ui_->label_LST_L5, ui_->label_LST_Body})
        fonts.SetFont(w, CustomFont::Regular, 12);
    ui_->label_Title->setText(translation_->GetText("L_LIGHTSTRENGTH_TUNING"));
    ui_->label_LST_Body->setText(translation_->GetText("L_LIGHTSTRENGTH_DESC"));
}

int menu_Light_Strength_Tuning::GetValue() const {
    return ui_->slider_LSTscaling->value();
}

void menu_Light_Strength_Tuning::SetValue(int value) {
    ui_->slider_LSTscaling->setValue(value);
}

// This blocks only the user: a disabled slider still takes SetValue and answers GetValue.
void menu_Light_Strength_Tuning::SetControlsEnabled(bool enabled) {
    ui_->slider_LSTscaling->setEnabled(enabled);
    ui_->btn_LST_OK->setEnabled(enabled);
}

void menu_Light_Strength_Tuning::SetPrinterName(const QString& modelName) {
    ui_->label_LST_Title->setText(modelName + " " + translation_->GetText("L_LIGHTSTRENGTH"));
    const JovConfigWrapper& config = JovConfigWrapper::Instance();
    // A name that matches neither model gets the standard scale.
    if (modelName == config.toPrinterName(1) || modelName == config.toPrinterName(2))
        ApplyCompactScale();
    else
        ApplyStandardScale();
}

// ticks must hold five texts, lowest first; no count is passed and the loop reads exactly five.
void menu_Light_Strength_Tuning::ApplyScale(const char* picture, const char* const* ticks,
                                            int range, int step) {
    ui_->label_Measurement->setPixmap(QPixmap(QString::fromLatin1(picture)));
    QLabel* labels[] = {ui_->label_LST_L1, ui_->label_LST_L2, ui_->label_LST_L3, ui_->label_LST_L4,
                        ui_->label_LST_L5};
    for (int i = 0; i < 5; ++i) labels[i]->setText(QString::fromLatin1(ticks[i]));
    ui_->slider_LSTscaling->setMinimum(-range);
    // Narrowing the range moves the value with it: 7 on the standard scale becomes 2 on the
    // compact one. Widening it later does not bring the 7 back.
    ui_->slider_LSTscaling->setMaximum(range);
    ui_->slider_LSTscaling->setSingleStep(step);
    ui_->slider_LSTscaling->setPageStep(step);
}

void menu_Light_Strength_Tuning::ApplyStandardScale() {
    static const char* const ticks[] = {"-10", "-5", "0", "5", "10"};
    // A step of 5 makes the keyboard move from tick to tick, while dragging can still reach the
    // values between.
    ApplyScale(":/tools/references/light-strength-scale.png", ticks, 10, 5);
}

void menu_Light_Strength_Tuning::ApplyCompactScale() {
    static const char* const ticks[] = {"-2", "-1", "0", "1", "2"};
    ApplyScale(":/tools/references/light-strength-scale-zerin-1-a.png", ticks, 2, 1);
}

void menu_Light_Strength_Tuning::on_btn_LST_Cancel_clicked() {
    // The slider is not put back; it keeps the position the user left.
    close();
}

void menu_Light_Strength_Tuning::on_btn_LST_OK_clicked() {
    // Emitted before the close, so a directly connected receiver hears OK before
    // signalVisibilityChanged(false).
    emit signalOKClicked();
    close();
}

void menu_Light_Strength_Tuning::closeEvent(QCloseEvent* event) {
    // Sent for a close only; a plain hide() does not pass through here.
    emit signalVisibilityChanged(false);
    event->accept();
}

void menu_Light_Strength_Tuning::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    emit signalVisibilityChanged(true);
}
