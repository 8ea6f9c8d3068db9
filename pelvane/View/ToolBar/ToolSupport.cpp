#include "View/ToolBar/ToolSupport.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"

ToolSupport::ToolSupport(QWidget* parent) : QWidget(parent) {
    setObjectName("ToolSupport");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("QWidget#ToolSupport { background: #eeeeee; }");
    resize(200, 300);
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setMinimumHeight(25);
    title_->setStyleSheet("background: #535353; color: white;");
    layout->addWidget(title_);
    layout->addStretch(1);
    auto updateTitle = [this] { title_->setText(Translation::Instance()->GetText("G_SUPPORT")); };
    updateTitle();
    connect(Translation::Instance(), &Translation::signalLanguageChanged, this, updateTitle);
}

void ToolSupport::SetSupportMode(SupportMode mode) {
    mode_ = mode;
    emit signalSuppotModeChanegd(mode_);
}

void ToolSupport::RefreshForSelection() {}

void ToolSupport::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    move(108, 57);
    if (!keepModeOnShow) SetSupportMode(AUTO);
    keepModeOnShow = false;
}

void ToolSupport::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    mode_ = NOTSUPPORT;
}
