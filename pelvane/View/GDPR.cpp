#include "View/GDPR.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/Translation.h"
#include "View/Fonts/CustomFont.h"
#include "View/PopupFrame.h"

GDPR::GDPR(QWidget* parent) : QDialog(parent) {
    setObjectName("GDPR");
    const PopupFrame frame = BuildPopupFrame(this, QString());
    title_ = frame.title;
    text_ = new QLabel(this);
    text_->setObjectName("lb_PrivacyText");
    text_->setWordWrap(true);
    text_->setMinimumWidth(420);
    text_->setStyleSheet("color: #535353;");
    allow_ = new QPushButton(this);
    allow_->setObjectName("btn_Allow");
    disable_ = new QPushButton(this);
    disable_->setObjectName("btn_Disable");
    allow_->setMinimumSize(80, 28);
    disable_->setMinimumSize(80, 28);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(disable_);
    buttons->addWidget(allow_);
    frame.body->addWidget(text_);
    frame.body->addLayout(buttons);
    connect(allow_, &QPushButton::clicked, this, [this] {
        choice_ = ALLOWED;
        accept();
    });
    connect(disable_, &QPushButton::clicked, this, [this] {
        choice_ = DISABLED;
        reject();
    });
    connect(Translation::Instance(), &Translation::signalLanguageChanged, this,
            &GDPR::UpdateLanguage);
    UpdateLanguage();
}

void GDPR::UpdateLanguage() {
    Translation* t = Translation::Instance();
    title_->setText(t->GetText("L_PRIVACY_POLICY_TITLE"));
    text_->setText(t->GetText("L_PRIVACY_POLICY_TEXT"));
    allow_->setText(t->GetText("M_ALLOW"));
    disable_->setText(t->GetText("M_DISABLE"));
    CustomFont::Instance().SetFont(text_, CustomFont::Light, 14);
    CustomFont::Instance().SetFont(allow_, CustomFont::Regular, 14);
    CustomFont::Instance().SetFont(disable_, CustomFont::Regular, 14);
}

int GDPR::ShowModal() {
    choice_ = DISABLED;
    raise();
    exec();
    return choice_;
}
