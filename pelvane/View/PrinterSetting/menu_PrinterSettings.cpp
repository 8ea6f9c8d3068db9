#include "View/PrinterSetting/menu_PrinterSettings.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/PopupFrame.h"

menu_PrinterSettings::menu_PrinterSettings(QWidget* parent) : QWidget(parent) {
    setObjectName("menu_PrinterSettings");
    Translation* t = Translation::Instance();
    const PopupFrame frame = BuildPopupFrame(this, t->GetText("L_PRINTERSETTINGS"));
    printer_ = new QLabel(this);
    printer_->setObjectName("lb_Printer");
    auto* tuning = new QPushButton(t->GetText("L_LIGHT_STRENGTH_TUNING"), this);
    tuning->setObjectName("btn_LightStrengthTuning");
    frame.body->addWidget(printer_);
    frame.body->addWidget(tuning);
    frame.body->addStretch(1);
    connect(tuning, &QPushButton::clicked, this,
            &menu_PrinterSettings::signalLightStrengthTuningClicked);
    setMinimumSize(400, 260);
}

void menu_PrinterSettings::ShowPrinter(const QString& name, bool connected) {
    printer_->setText(connected ? name : Translation::Instance()->GetText("L_UNCONNECTED"));
}
