#include "View/um_progressbar.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"

um_progressbar::um_progressbar(QWidget* parent) : QWidget(parent) {
    setObjectName("um_progressbar");
    setFixedSize(420, 170);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        "QWidget#um_progressbar { background-color: #ffffff; border: 1px solid #d2d2d2; }"
        "QLabel { color: #535353; background: transparent; }"
        "QProgressBar { background: #e5e5e5; border: none; height: 6px; }"
        "QProgressBar::chunk { background: #6498c0; }");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    title_ = new QLabel(this);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setFixedHeight(6);
    auto* row = new QHBoxLayout;
    elapsed_ = new QLabel(this);
    cancel_ = new QPushButton(Translation::Instance()->GetText("B_CANCEL"), this);
    cancel_->setObjectName("btn_Cancel");
    row->addWidget(elapsed_, 1);
    row->addWidget(cancel_);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addWidget(bar_);
    layout->addLayout(row);
    CustomFont::Instance().SetFont(title_, CustomFont::Regular, 16);
    CustomFont::Instance().SetFont(message_, CustomFont::Light, 14);

    connect(cancel_, &QPushButton::clicked, this, [this] { emit signalCancelProgress(user_); });
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &um_progressbar::UpdateElapsed);
    if (parent && parent->metaObject()->indexOfSignal("signalProgressPercentage(int)") >= 0)
        connect(parent, SIGNAL(signalProgressPercentage(int)), this, SLOT(OnProgressChanged(int)));
}

void um_progressbar::SetProgressInfo(const QString& title, const QString& message, int minimum,
                                     int maximum, bool cancellable) {
    title_->setText(title);
    message_->setText(message);
    bar_->setRange(minimum, maximum);
    cancel_->setVisible(cancellable);
}

void um_progressbar::StartProgress(ProgressUser user, int kind, bool resetElapsed, bool autoClose) {
    Q_UNUSED(kind);
    user_ = user;
    autoClose_ = autoClose;
    done_ = false;
    if (resetElapsed || !clock_.isValid()) clock_.start();
    UpdateElapsed();
    timer_.start();
}

void um_progressbar::SetValue(int value) {
    bar_->setValue(value);
}

void um_progressbar::SetMessage(const QString& message) {
    message_->setText(message);
}

int um_progressbar::Value() const {
    return bar_->value();
}

void um_progressbar::OnProgressChanged(int percent) {
    if (percent > bar_->value()) bar_->setValue(percent);
    if (percent >= 100) {
        done_ = true;
        if (autoClose_) CloseProgress();
    }
}

void um_progressbar::CloseProgress() {
    close();
}

void um_progressbar::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        timer_.stop();
        emit signalClosing(done_);
    }
    QWidget::closeEvent(event);
}

void um_progressbar::UpdateElapsed() {
    const int seconds = clock_.isValid() ? static_cast<int>(clock_.elapsed() / 1000) : 0;
    elapsed_->setText(QTime(0, 0).addSecs(seconds).toString("hh:mm:ss"));
}
