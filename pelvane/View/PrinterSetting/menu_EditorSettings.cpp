#include "View/PrinterSetting/menu_EditorSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "Setting/EditorSetting.h"
#include "View/PopupFrame.h"

menu_EditorSettings::menu_EditorSettings(QWidget* parent) : QWidget(parent) {
    setObjectName("menu_EditorSettings");
    Translation* t = Translation::Instance();
    const PopupFrame frame = BuildPopupFrame(this, t->GetText("L_EDITORSETTINGS"));
    frame.body->addWidget(new QLabel(t->GetText("L_UNITS"), this));
    units_ = new QComboBox(this);
    units_->setObjectName("cb_Units");
    units_->addItem("mm");
    units_->addItem("inch");
    units_->setCurrentIndex(EditorSetting::Instance()->GetUnits());
    frame.body->addWidget(units_);
    frame.body->addStretch(1);
    connect(units_, QOverload<int>::of(&QComboBox::activated), this, [](int index) {
        EditorSetting::Instance()->SetUnits(index == 1 ? EditorSetting::INCH : EditorSetting::MM);
    });
    setMinimumSize(360, 200);
}
