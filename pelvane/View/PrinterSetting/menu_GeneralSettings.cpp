#include "View/PrinterSetting/menu_GeneralSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "View/PopupFrame.h"

namespace {
// Names of the languages in their own script, by language index.
const char* const kLanguageNames[] = {"English",
                                      "Deutsch",
                                      "Espa\u00f1ol",
                                      "Fran\u00e7ais",
                                      "\u7b80\u4f53\u4e2d\u6587",  // gb.xml, the mainland
                                      "Italiano",
                                      "\u65e5\u672c\u8a9e",
                                      "\ud55c\uad6d\uc5b4",
                                      "\u7e41\u9ad4\u4e2d\u6587"};  // zh.xml, Taiwan
}  // namespace

menu_GeneralSettings::menu_GeneralSettings(QWidget* parent) : QWidget(parent) {
    setObjectName("menu_GeneralSettings");
    Translation* t = Translation::Instance();
    const PopupFrame frame = BuildPopupFrame(this, t->GetText("L_GENRALSETTINGS"));
    frame.body->addWidget(new QLabel(t->GetText("L_LANGUAGE"), this));
    language_ = new QComboBox(this);
    language_->setObjectName("cb_Language");
    for (const char* name : kLanguageNames) language_->addItem(QString::fromUtf8(name));
    language_->setCurrentIndex(t->GetLanguageIndex());
    frame.body->addWidget(language_);
    frame.body->addStretch(1);
    connect(language_, QOverload<int>::of(&QComboBox::activated), this,
            &menu_GeneralSettings::ChangeLanguage);
    setMinimumSize(360, 200);
}

void menu_GeneralSettings::ChangeLanguage(int index) {
    CustomFont::Instance().SetLanguageIndex(index);
    Translation::Instance()->SetLanguage(index);
}
