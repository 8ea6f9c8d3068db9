#include "View/AccountPopup.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Common/Translation.h"

AccountPopup::AccountPopup(QWidget* parent) : QWidget(parent) {
    setObjectName("AccountPopup");
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("QWidget#AccountPopup { background: #ffffff; border: 1px solid #6498c0; }");
    setFixedSize(220, 90);
    auto* layout = new QVBoxLayout(this);
    name_ = new QLabel(QStringLiteral("Guest"), this);
    name_->setObjectName("lb_UserName");
    login_ = new QPushButton(Translation::Instance()->GetText("B_LOGIN"), this);
    login_->setObjectName("btn_Login");
    // Logging in needs the account service, which this build does not reach.
    login_->setEnabled(false);
    layout->addWidget(name_);
    layout->addWidget(login_);
}

QString AccountPopup::UserName() const {
    return name_->text();
}
