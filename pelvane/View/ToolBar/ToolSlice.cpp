#include "View/ToolBar/ToolSlice.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"

ToolSlice::ToolSlice(QWidget* parent) : QWidget(parent) {
    setObjectName("ToolSlice");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("QWidget#ToolSlice { background: #eeeeee; }");
    resize(200, 300);
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setMinimumHeight(25);
    title_->setStyleSheet("background: #535353; color: white;");
    layout->addWidget(title_);
    layout->addStretch(1);
    auto updateTitle = [this] { title_->setText(Translation::Instance()->GetText("G_SLICE")); };
    updateTitle();
    connect(Translation::Instance(), &Translation::signalLanguageChanged, this, updateTitle);
}

void ToolSlice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    move(108, 57);
}
