/*
 * Takes one operation from start to close, with its state in cancelling_, closing_ and done_.
 * SetProgressInfo comes first, since StartProgress reads the cancellable_ it stores; StartProgress
 * clears the marks of the former run and shows the panel. Values then arrive through
 * OnProgressChanged or SetValue, and only the former can mark the work done. Auto close and the
 * Cancel button both end in CloseProgress, which tells the owner before the window closes.
 */
#include "View/um_progressbar.h"

#include <QPointer>
#include <QTimer>

#include "Common/Translation.h"
#include "Common/WidgetHelper.h"
#include "View/Fonts/CustomFont.h"
#include "View/main_jov.h"
#include "ui_um_progressbar.h"

namespace {

constexpr int kDonePercent = 100;
constexpr int kTickMs = 1000;

}  // namespace

QString ProgressElapsedText(int seconds) {
    // Hours are dropped: 3725 seconds give 62 minutes, 62 % 60 = 2, and 5 seconds over, so
    // "02:05".
    const int minutes = (seconds / 60) % 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

um_progressbar::um_progressbar(QWidget* parent)
    : QWidget(parent),
      translation_(Translation::Instance()),
      form_(std::make_unique<Ui::ProgressForm>()),
      timer_(std::make_unique<QTimer>()) {
    form_->setupUi(this);
    MakeFramelessWithShadow(this, 30);

    connect(form_->btn_progress_cancel, &QPushButton::clicked, this,
            &um_progressbar::BtCancel_Clicked);
    connect(timer_.get(), &QTimer::timeout, this, &um_progressbar::timerTick);
    if (auto* window = qobject_cast<main_jov*>(parent))
        connect(window, &main_jov::signalProgressPercentage, this,
                &um_progressbar::OnProgressChanged);
    connect(translation_, &Translation::signalLanguageChanged, this,
            &um_progressbar::UpdateLanguage);

    SetFonts();
    form_->label_GDPR_Body_6->setText(translation_->GetText("L_ELAPSED_TIME"));
    form_->btn_progress_cancel->setText(translation_->GetText("B_CANCEL"));
    hide();
    form_->btn_progress_cancel->hide();
}

// Defaulted here because the unique_ptr members need the complete Ui::ProgressForm and QTimer
// types to delete them.
um_progressbar::~um_progressbar() = default;

void um_progressbar::SetFonts() {
    const CustomFont& fonts = CustomFont::Instance();
    fonts.SetFont(form_->label_progressTitle, CustomFont::Light, 14);
    // The casts give the list one element type; labels and a button together would not deduce.
    for (QWidget* widget : {static_cast<QWidget*>(form_->label_ProgressDesc),
                            static_cast<QWidget*>(form_->label_GDPR_Body_6),
                            static_cast<QWidget*>(form_->label_progressTimer),
                            static_cast<QWidget*>(form_->btn_progress_cancel)})
        fonts.SetFont(widget, CustomFont::Regular, 14);
}

void um_progressbar::SetProgressInfo(const QString& title, const QString& message, int minimum,
                                     int maximum, bool cancellable) {
    form_->label_progressTitle->setText(title);
    form_->label_ProgressDesc->setText(message);
    // The range goes first: QProgressBar ignores a value outside its current range, so a new
    // minimum could be lost.
    form_->progressBar->setRange(minimum, maximum);
    ShowValue(minimum);
    cancellable_ = cancellable;
}

void um_progressbar::StartProgress(ProgressUser user, bool resetElapsed, bool autoClose) {
    cancelling_ = false;
    closing_ = false;
    done_ = false;
    autoClose_ = autoClose;
    user_ = user;
    // Without a reset both the count and the timer stay as they are, so a following stage can go
    // on with the same clock.
    if (resetElapsed) {
        elapsedSeconds_ = 0;
        form_->label_progressTimer->setText(ProgressElapsedText(0));
        if (!timer_->isActive()) timer_->start(kTickMs);
    }
    show();
    form_->btn_progress_cancel->setVisible(cancellable_);
}

void um_progressbar::SetValue(int value) {
    ShowValue(value);
}

void um_progressbar::ShowValue(int value) {
    // A worker's reports can come many at once; the bar takes each at once
    // but is drawn once, at the next paint, not at every report (its own
    // setValue would draw it, and the window's shadow, right away).
    form_->progressBar->setUpdatesEnabled(false);
    form_->progressBar->setValue(value);
    form_->progressBar->setUpdatesEnabled(true);
}

void um_progressbar::SetMessage(const QString& message) {
    form_->label_ProgressDesc->setText(message);
}

int um_progressbar::Value() const {
    return form_->progressBar->value();
}

void um_progressbar::CloseProgress() {
    if (timer_->isActive()) timer_->stop();
    if (closing_) return;
    // Set before the signal, so that a receiver calling CloseProgress again returns above instead
    // of emitting a second time.
    closing_ = true;
    emit signalClosing(done_);
    close();
}

void um_progressbar::timerTick() {
    ++elapsedSeconds_;
    form_->label_progressTimer->setText(ProgressElapsedText(elapsedSeconds_));
}

void um_progressbar::OnProgressChanged(int percent) {
    // With the bar at 40, reports of 40 or 35 are dropped and 41 is taken.
    if (cancelling_ || percent <= form_->progressBar->value()) return;
    ShowValue(percent);
    if (percent >= kDonePercent) {
        done_ = true;
        if (autoClose_) CloseProgress();
    }
}

void um_progressbar::BtCancel_Clicked() {
    if (done_) return;
    // Set before the signal, so progress reported while the receivers run can no longer mark the
    // work done.
    cancelling_ = true;
    form_->label_ProgressDesc->setText(translation_->GetText("M_CANCELLING"));
    form_->btn_progress_cancel->setEnabled(false);
    // A receiver of the cancel may close this window (and have it deleted).
    const QPointer<um_progressbar> alive(this);
    emit signalCancelProgress(user_);
    if (!alive) return;
    // If a receiver has already closed the panel without deleting it, closing_ makes this call
    // harmless.
    CloseProgress();
}

void um_progressbar::UpdateLanguage() {
    SetFonts();
    form_->label_GDPR_Body_6->setText(translation_->GetText("L_ELAPSED_TIME"));
    form_->btn_progress_cancel->setText(translation_->GetText("B_CANCEL"));
}
