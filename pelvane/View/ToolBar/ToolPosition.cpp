#include "View/ToolBar/ToolPosition.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"

ToolPosition::ToolPosition(QWidget* parent) : QWidget(parent) {
    setObjectName("ToolPosition");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("QWidget#ToolPosition { background: #eeeeee; }");
    resize(200, 300);
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setMinimumHeight(25);
    title_->setStyleSheet("background: #535353; color: white;");
    layout->addWidget(title_);
    layout->addStretch(1);
    auto updateTitle = [this] { title_->setText(Translation::Instance()->GetText("G_POSITION")); };
    updateTitle();
    connect(Translation::Instance(), &Translation::signalLanguageChanged, this, updateTitle);
}

void ToolPosition::RefreshValues() {}

void ToolPosition::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    move(108, 57);
    if (page_ == NA) {
        page_ = MOVE;
        emit signalPageChanged(page_);
    }
}

void ToolPosition::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    page_ = NA;
}
