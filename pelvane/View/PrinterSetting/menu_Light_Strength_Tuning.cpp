#include "View/PrinterSetting/menu_Light_Strength_Tuning.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/PopupFrame.h"

menu_Light_Strength_Tuning::menu_Light_Strength_Tuning(QWidget* parent) : QWidget(parent) {
    setObjectName("menu_Light_Strength_Tuning");
    const PopupFrame frame =
        BuildPopupFrame(this, Translation::Instance()->GetText("L_LIGHT_STRENGTH_TUNING"));
    state_ = new QLabel(this);
    state_->setObjectName("lb_TuningState");
    frame.body->addWidget(state_);
    frame.body->addStretch(1);
    setMinimumSize(400, 220);
}

void menu_Light_Strength_Tuning::ShowState(const QString& text) {
    state_->setText(text);
}
