/*
 * A frameless modal dialog that offers a newer version and reports the choice. The caller fills it
 * with SetUpdateInfo and then runs AskUpdate, which turns the dialog's result into a bool. Fixed
 * captions and fonts are set by UpdateLanguage, once at construction and again on each language
 * change, while the version details come from SetUpdateInfo.
 */
#include "View/UpdateDialog.h"

#include <algorithm>

#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>

#include "Common/Translation.h"
#include "View/DialogStyles.h"
#include "View/Fonts/CustomFont.h"
#include "ui_UpdateDialog.h"

UpdateDialog::UpdateDialog(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::UpdateDialog>()) {
    form_->setupUi(this);
    translation_ = Translation::Instance();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    form_->sa_CheckUpdate_ReleaseNote->verticalScrollBar()->setStyleSheet(
        DialogStyles::kThinScrollBar);
    connect(translation_, &Translation::signalLanguageChanged, this, &UpdateDialog::UpdateLanguage);
    // Called directly as well, because the connection above only covers later changes of language.
    UpdateLanguage();
}

UpdateDialog::~UpdateDialog() = default;

void UpdateDialog::SetUpdateInfo(const QString& iconPath, const QString& title,
                                 const QString& version, const QString& releaseNote) {
    form_->lb_CheckUpdate_PrinterIcon->setPixmap(QPixmap(iconPath));
    form_->lb_CheckUpdate_PrinterType->setText(title);
    form_->lb_CheckUpdate_SWVersion->setText(translation_->GetText("L_NEW_VERSION_AVAILABLE"));
    form_->lb_CheckUpdate_SWVersionNumber->setText(version);
    form_->lb_CheckUpdate_ReleaseNoteDetail->setText(releaseNote);
}

// Escape rejects a QDialog just as Cancel does, so it also gives false.
bool UpdateDialog::AskUpdate() {
    return exec() == QDialog::Accepted;
}

// Qt connects this slot by its name, on_, object name, signal, during setupUi; renaming the button
// or the slot breaks the link without a compile error.
void UpdateDialog::on_pb_CheckUpdate_Update_clicked() {
    accept();
}

void UpdateDialog::on_pb_CheckUpdate_Cancel_clicked() {
    reject();
}

void UpdateDialog::UpdateLanguage() {
    // Fonts come before the widths below, which are measured with each button's own font. A text
    // 70 pixels wide gives 70 + 40 = 110, one of 40 gives 80 and so the minimum of 82.
    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(form_->lb_CheckUpdate_Title, CustomFont::Regular, 14);
    fonts.SetFont(form_->lb_CheckUpdate_PrinterType, CustomFont::Regular, 16);
    fonts.SetFont(form_->lb_CheckUpdate_SWVersion, CustomFont::Regular, 14);
    fonts.SetFont(form_->lb_CheckUpdate_SWVersionNumber, CustomFont::Regular, 14);
    fonts.SetFont(form_->lb_CheckUpdate_ReleaseNoteTitle, CustomFont::Regular, 16);
    fonts.SetFont(form_->lb_CheckUpdate_ReleaseNoteDetail, CustomFont::Regular, 12);
    fonts.SetFont(form_->pb_CheckUpdate_Update, CustomFont::Regular, 14);
    fonts.SetFont(form_->pb_CheckUpdate_Cancel, CustomFont::Regular, 14);
    form_->lb_CheckUpdate_Title->setText(translation_->GetText("B_SW_UPGRADE"));
    form_->lb_CheckUpdate_ReleaseNoteTitle->setText(translation_->GetText("L_RELEASE_NOTE"));
    form_->pb_CheckUpdate_Update->setText(translation_->GetText("B_SETUP_PRINTER_UPDATE_NAME"));
    form_->pb_CheckUpdate_Cancel->setText(translation_->GetText("B_CANCEL"));
    // A longer translation widens its button past the design width of 82.
    for (QPushButton* button : {form_->pb_CheckUpdate_Update, form_->pb_CheckUpdate_Cancel})
        button->setMinimumWidth(
            std::max(82, button->fontMetrics().horizontalAdvance(button->text()) + 2 * 16 + 8));
}
