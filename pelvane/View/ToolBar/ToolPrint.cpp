#include "View/ToolBar/ToolPrint.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"

ToolPrint::ToolPrint(QWidget* parent) : QWidget(parent) {
    setObjectName("ToolPrint");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("QWidget#ToolPrint { background: #eeeeee; }");
    resize(200, 300);
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setMinimumHeight(25);
    title_->setStyleSheet("background: #535353; color: white;");
    layout->addWidget(title_);
    layout->addStretch(1);
    auto updateTitle = [this] { title_->setText(Translation::Instance()->GetText("G_PRINT")); };
    updateTitle();
    connect(Translation::Instance(), &Translation::signalLanguageChanged, this, updateTitle);
}

bool ToolPrint::LoadPrintFile(const QString& path) {
    // Reading a job header needs the print-job container library, which this
    // page does not bind yet.
    qWarning() << "The print page cannot read print-job headers in this build:" << path;
    return false;
}

void ToolPrint::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    move(108, 57);
    emit signalHiddenChanged(false);
}

void ToolPrint::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    emit signalHiddenChanged(true);
}
