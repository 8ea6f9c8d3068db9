#include "View/OnboardingProcess.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/JovConfigWrapper.h"
#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "View/PopupFrame.h"

OnboardingProcess::OnboardingProcess(QWidget* parent) : QWidget(parent) {
    setObjectName("OnboardingProcess");
    Translation* t = Translation::Instance();
    const PopupFrame frame = BuildPopupFrame(this, t->GetText("L_WELCOME"));
    printerLabel_ = new QLabel(this);
    printerLabel_->setObjectName("lb_OnboardingPrinter");
    CustomFont::Instance().SetFont(printerLabel_, CustomFont::Regular, 16);
    auto* start = new QPushButton(t->GetText("B_START"), this);
    start->setObjectName("btn_Start");
    start->setMinimumSize(80, 28);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(start);
    frame.body->addWidget(printerLabel_);
    frame.body->addLayout(buttons);
    connect(start, &QPushButton::clicked, this, &QWidget::close);
    setMinimumSize(480, 260);
}

void OnboardingProcess::SetPrinter(const SearchingResult& printer) {
    printer_ = printer;
    QString name;
    if (printer.type != PRINTER_NONE) {
        try {
            name = JovConfigWrapper::Instance().toPrinterName(printer.type);
        } catch (const char*) {
        }
    }
    printerLabel_->setText(name.isEmpty() ? Translation::Instance()->GetText("L_UNCONNECTED")
                                          : name);
}

void OnboardingProcess::showEvent(QShowEvent* event) {
    if (QWidget* window = parentWidget()) {
        adjustSize();
        move(window->geometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}
