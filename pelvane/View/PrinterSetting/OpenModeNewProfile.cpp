/*
 * Asks for a profile name and offers it to whoever listens to signalNewProfile. The Save button
 * and Return in the text field both lead to Save, which closes the dialog only when the receiver
 * sets the flag; otherwise the dialog stays open for another try.
 */
#include "View/PrinterSetting/OpenModeNewProfile.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "ui_NewProfileForm.h"

OpenModeNewProfile::OpenModeNewProfile(bool showCancel, QWidget* parent)
    : QDialog(parent),
      translation_(Translation::Instance()),
      ui_(std::make_unique<Ui::NewProfileForm>()),
      showCancel_(showCancel) {
    ui_->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // The translucent window lets the shadow around the inner frame blend with what lies behind
    // the dialog.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* shadow = new QGraphicsDropShadowEffect(ui_->frame);
    shadow->setOffset(0, 0);
    shadow->setColor(QColor("black"));
    shadow->setBlurRadius(15);
    ui_->frame->setGraphicsEffect(shadow);

    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(ui_->lb_NameYourProfile, CustomFont::Regular, 16);
    fonts.SetFont(ui_->text_ProfileName, CustomFont::Regular, 14);
    fonts.SetFont(ui_->btn_Cancel, CustomFont::Regular, 14);
    fonts.SetFont(ui_->btn_Save, CustomFont::Regular, 14);
    if (!showCancel_) ui_->btn_Cancel->hide();

    connect(ui_->btn_Save, &QPushButton::clicked, this, &OpenModeNewProfile::OnBtnSave_Clicked);
    connect(ui_->btn_Cancel, &QPushButton::clicked, this, &OpenModeNewProfile::OnBtnCancel_Clicked);
    connect(translation_, &Translation::signalLanguageChanged, this,
            &OpenModeNewProfile::UpdateLanguage);
    UpdateLanguage();
}

OpenModeNewProfile::~OpenModeNewProfile() = default;

// The flag is read right after the emit, so the receiver must be connected directly and answer
// synchronously. With no receiver it stays false and the dialog remains open. Since close() ends a
// QDialog as rejected, callers should go by the signal and not by the dialog's result code.
void OpenModeNewProfile::Save() {
    const QString name = ui_->text_ProfileName->text();
    if (name.isEmpty()) return;
    bool success = false;
    emit signalNewProfile(name, success);
    if (success) close();
}

void OpenModeNewProfile::OnBtnSave_Clicked() {
    Save();
}

// Connected by its name through setupUi, so renaming the text field or this slot would cut the
// link.
void OpenModeNewProfile::on_text_ProfileName_returnPressed() {
    Save();
}

void OpenModeNewProfile::OnBtnCancel_Clicked() {
    close();
}

// The text field has already reported Return by the time the key arrives here; passing it on could
// press a button and save twice.
void OpenModeNewProfile::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void OpenModeNewProfile::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(ui_->lb_NameYourProfile, CustomFont::Regular, 16);
    fonts.SetFont(ui_->text_ProfileName, CustomFont::Regular, 14);
    fonts.SetFont(ui_->btn_Cancel, CustomFont::Regular, 14);
    fonts.SetFont(ui_->btn_Save, CustomFont::Regular, 14);
    ui_->lb_NameYourProfile->setText(translation_->GetText("L_NAME_YOUR_PROFILE"));
    ui_->text_ProfileName->setPlaceholderText(translation_->GetText("L_PROFILE_NAME"));
    ui_->btn_Cancel->setText(translation_->GetText("B_CANCEL"));
    ui_->btn_Save->setText(translation_->GetText("B_SAVE"));
}
