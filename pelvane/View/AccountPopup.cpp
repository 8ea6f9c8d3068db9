/*
 * Shows the popup's guest or signed-in view, chosen once from the account at construction, and
 * opens the login form.
 */
#include "View/AccountPopup.h"

#include "Network/UserAccount.h"
#include "View/LoginForm.h"
#include "ui_LoginPopup.h"

AccountPopup::AccountPopup(QWidget* parent)
    : QWidget(parent), form_(std::make_unique<Ui::LoginPopup>()) {
    form_->setupUi(this);
    if (UserAccount::Instance().IsLoggedIn()) {
        form_->btn_Login->hide();
    } else {
        form_->lb_Name->setText(QStringLiteral("Guest"));
        form_->btn_Logout->hide();
        form_->lb_email->hide();
    }
    connect(form_->btn_Logout, &QPushButton::clicked, this, &AccountPopup::BtnLogout_Clicked);
    connect(form_->btn_Login, &QPushButton::clicked, this, &AccountPopup::BtnLogin_Clicked);
}

// Defined here because the unique_ptr needs the complete Ui::LoginPopup to delete it.
AccountPopup::~AccountPopup() = default;

void AccountPopup::BtnLogin_Clicked() {
    // The form stays a child of the main window until the window goes.
    auto* login = new LoginForm(parentWidget());
    // Hidden before exec, so that the popup is off the screen while the login form runs.
    hide();
    login->exec();
}

void AccountPopup::BtnLogout_Clicked() {}
