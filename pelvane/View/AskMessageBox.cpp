/*
 * Shows a question box and turns the button pressed into a result code. The constructor fills in
 * the texts and hides unused parts, then UpdateLanguage sets the fonts; the size is worked out
 * again there, after a button text changes and just before the box appears. A click handler stores
 * result_ and closes the dialog, which ends the loop inside Exec, and Exec hands result_ back.
 */
#include "View/AskMessageBox.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "View/Fonts/CustomFont.h"
#include "ui_AskMessageBox.h"

namespace {
constexpr int kLeastButtonWidth = 80;
const char* const kPrimaryStyle =
    "QPushButton {\nborder-image: url(:/tools/references/btn-primary.png) 6 6 6 6 stretch; "
    "border-width: 6px;\ncolor: #ffffff;\n"
    "padding-left: 16px;\npadding-right: 16px;\n}\n"
    "QPushButton:hover {\nborder-image: url(:/tools/references/btn-normal-hover.png) 6 6 6 6 "
    "stretch; border-width: 6px;\ncolor: "
    "#ffffff;\n}\n"
    "QPushButton:pressed {\nborder-image: url(:/tools/references/btn-normal-pressed.png) 6 6 6 6 "
    "stretch; border-width: 6px;\ncolor: "
    "#ffffff;\n}\n"
    "QPushButton:disabled {\nborder-image: url(:/tools/references/btn-normal-disable.png) 6 6 6 6 "
    "stretch; border-width: 6px;\ncolor: "
    "#ffffff;\n}";
// Differs from kPrimaryStyle only in the normal state's image and text colour; the hover, pressed
// and disabled looks are the same.
const char* const kSecondaryStyle =
    "QPushButton {\nborder-image: url(:/tools/references/btn-secondary.png) 6 6 6 6 stretch; "
    "border-width: 6px;\ncolor: #6498c0;\n"
    "padding-left: 16px;\npadding-right: 16px;\n}\n"
    "QPushButton:hover {\nborder-image: url(:/tools/references/btn-normal-hover.png) 6 6 6 6 "
    "stretch; border-width: 6px;\ncolor: "
    "#ffffff;\n}\n"
    "QPushButton:pressed {\nborder-image: url(:/tools/references/btn-normal-pressed.png) 6 6 6 6 "
    "stretch; border-width: 6px;\ncolor: "
    "#ffffff;\n}\n"
    "QPushButton:disabled {\nborder-image: url(:/tools/references/btn-normal-disable.png) 6 6 6 6 "
    "stretch; border-width: 6px;\ncolor: "
    "#ffffff;\n}";
}  // namespace

AskMessageBox::AskMessageBox(const QString& title, const QString& subtitle, const QString& message,
                             int buttons, int icon, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::AskMessageBox>()),
      title_(title),
      subtitle_(subtitle),
      message_(message),
      buttons_(buttons),
      icon_(icon) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog);
    MakeFramelessWithShadow(this, 6);

    if (icon_ == NO_ICON) {
        ui_->frame_Icon->hide();
    } else {
        ui_->lb_Icon->setPixmap(QPixmap(icon_ == INFORMATION
                                            ? ":/tools/references/ic_info.png"
                                            : ":/tools/references/ic-warning.png"));
    }
    // buttons_ is a bit mask: 5 (YES | CANCEL) shows Yes and Cancel and hides No.
    ui_->btn_Yes->setVisible((buttons_ & YES) != 0);
    ui_->btn_No->setVisible((buttons_ & NO) != 0);
    ui_->btn_Cancel->setVisible((buttons_ & CANCEL) != 0);

    ui_->lb_Title->setText(title_);
    ui_->lb_Header->setText(subtitle_);
    ui_->lb_Header->setVisible(!subtitle_.isEmpty());
    ui_->lb_Message->setText(message_);
    ui_->lb_Message->setWordWrap(true);

    connect(ui_->btn_No, &QPushButton::clicked, this, &AskMessageBox::OnBtnNo_Clicked);
    connect(ui_->btn_Yes, &QPushButton::clicked, this, &AskMessageBox::OnBtnYes_Clicked);
    connect(ui_->btn_Cancel, &QPushButton::clicked, this, &AskMessageBox::OnBtnCancel_Clicked);
    connect(Translation::Instance(), &Translation::signalLanguageChanged, this,
            &AskMessageBox::UpdateLanguage);
    // Must come after the texts and visibilities are set, because it ends in FitToTexts, which
    // measures them.
    UpdateLanguage();
}

// Defined here, where ui_AskMessageBox.h is included: the unique_ptr needs the complete form type
// to delete it, and the header only declares that type.
AskMessageBox::~AskMessageBox() = default;

// The limits join without a jump: 280 + 98 is 378 and 32 + 158 is 190, the least size. A 300 x 50
// message gives 398 x 208, a 100 x 20 one gives 378 x 190.
QSize AskMessageBox::BoxSizeFor(int messageWidth, int messageHeight) {
    return QSize(messageWidth >= 280 ? messageWidth + 98 : 378,
                 messageHeight > 32 ? messageHeight + 158 : 190);
}

// Lines wrap at 458, so a message of ordinary words asks for a box of at most 458 + 98 = 556. The
// height of 1000 is no limit, as Qt returns a taller rectangle when the text needs it.
QSize AskMessageBox::MeasureMessage(const QString& message) {
    const QFontMetrics metrics(CustomFont::Instance().GetFont(CustomFont::Regular, 14));
    return metrics.boundingRect(QRect(0, 0, 458, 1000), Qt::TextWordWrap, message).size();
}

// The value of QDialog::exec is dropped: all three handlers end in close(), which rejects the
// dialog whichever button was pressed, so only result_ tells them apart.
int AskMessageBox::Exec() {
    exec();
    return result_;
}

void AskMessageBox::SetYesButtonText(const QString& text) {
    ui_->btn_Yes->setText(text);
    FitToTexts();
}

void AskMessageBox::SetNoButtonText(const QString& text) {
    ui_->btn_No->setText(text);
    FitToTexts();
}

void AskMessageBox::SetCancelButtonText(const QString& text) {
    ui_->btn_Cancel->setText(text);
    FitToTexts();
}

// Only the chosen button and Yes are restyled; the third button keeps its style. The style's
// padding counts in the button width, which is measured again at the latest in showEvent.
void AskMessageBox::SetPrimaryButton(int button) {
    if (button == NO) {
        ui_->btn_No->setStyleSheet(kPrimaryStyle);
        ui_->btn_Yes->setStyleSheet(kSecondaryStyle);
    } else if (button == CANCEL) {
        ui_->btn_Cancel->setStyleSheet(kPrimaryStyle);
        ui_->btn_Yes->setStyleSheet(kSecondaryStyle);
    }
}

// The signal goes out before result_ is stored, so a directly connected slot must use its argument
// and not Result().
void AskMessageBox::OnBtnYes_Clicked() {
    emit signalYesOrNo(true);
    result_ = YES;
    close();
}

void AskMessageBox::OnBtnNo_Clicked() {
    emit signalYesOrNo(false);
    result_ = NO;
    close();
}

// Emits nothing, so a caller that must notice Cancel has to look at the result.
void AskMessageBox::OnBtnCancel_Clicked() {
    result_ = CANCEL;
    close();
}

void AskMessageBox::UpdateLanguage() {
    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(ui_->lb_Title, CustomFont::Light, 14);
    fonts.SetFont(ui_->lb_Header, CustomFont::Regular, 16);
    fonts.SetFont(ui_->lb_Message, CustomFont::Light, 14);
    fonts.SetFont(ui_->btn_Cancel, CustomFont::Regular, 14);
    fonts.SetFont(ui_->btn_No, CustomFont::Regular, 14);
    fonts.SetFont(ui_->btn_Yes, CustomFont::Regular, 14);
    FitToTexts();
}

// Takes the size for the message, then raises the width to what the header or button row needs;
// the height stays that of the message. Three visible buttons of 150 need 450 + 16 = 466, and with
// 6 + 48 the box becomes 520 wide, or more with an icon.
void AskMessageBox::FitToTexts() {
    const QSize measured = MeasureMessage(message_);
    QSize size = BoxSizeFor(measured.width(), measured.height());
    // A header or a row of buttons wider than the message widens the box
    // (its margins, side spaces and icon column added).
    int buttons = 0;
    // Starting one gap below zero counts the gaps between buttons: one button gives 0, three give
    // 16. With no button it stays -8, which the max below lifts to 0.
    int gaps = -8;
    for (QPushButton* button : {ui_->btn_Cancel, ui_->btn_No, ui_->btn_Yes}) {
        // At least 80 wide, or its text with the style's border and padding.
        button->ensurePolished();
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = QRect(0, 0, 100, 28);
        // What the style keeps for itself out of a trial width of 100: if the contents get 56,
        // border and padding take 44, and that is added to the text width.
        const int frame =
            100 -
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        button->setMinimumWidth(std::max(
            kLeastButtonWidth,
            button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + frame));
        // isVisibleTo also works before the dialog is shown, when isVisible would be false for
        // each button and the row would count as empty.
        if (!button->isVisibleTo(this)) continue;
        buttons += button->minimumWidth();
        gaps += 8;
    }
    int content =
        std::max(buttons + std::max(gaps, 0),
                 ui_->lb_Header->isVisibleTo(this) ? ui_->lb_Header->sizeHint().width() : 0);
    if (ui_->frame_Icon->isVisibleTo(this)) content += ui_->frame_Icon->minimumWidth();
    size.setWidth(std::max(size.width(), content + 6 + 48));
    setFixedSize(size);
}

// The fit comes first because centring uses rect(), which must already have its final size.
// Without a primary screen the box keeps its position.
void AskMessageBox::showEvent(QShowEvent* event) {
    FitToTexts();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
}
