/*
 * Drives the account popup and the login form through their buttons, as a user would. The popup
 * shows a guest and hands over to the login form; the form checks its two fields, sends the login
 * through the shared UserAccount instance and opens the sign-up page. The login test runs against
 * a local TLS server whose address is written to the settings before the click. The end of a login
 * is seen through a signal of UserAccount, not through the form.
 */
#include "View/AccountPopup.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "Common/JovConfigWrapper.h"
#include "Network/UserAccount.h"
#include "OnlineTestSupport.h"
#include "OpenedUrls.h"
#include "View/LoginForm.h"
#include "WindowTestSupport.h"
#include "testing/LocalHttpServer.h"
#include "testing/TimeScale.h"

namespace {
using pelvane_test::HttpReply;
using pelvane_test::ScratchEnvironment;
using pelvane_test::WhenShown;

TEST(AccountPopup, AlwaysShowsTheGuestAndOpensTheLoginForm) {
    ScratchEnvironment env;
    QWidget window;
    window.resize(1000, 700);
    window.show();
    // Owned by the window, which deletes it at the end of the test.
    auto* popup = new AccountPopup(&window);
    popup->show();
    EXPECT_EQ(popup->size(), QSize(267, 125));
    EXPECT_EQ(popup->findChild<QLabel*>("lb_Name")->text(), "Guest");
    EXPECT_TRUE(popup->findChild<QPushButton*>("btn_Login")->isVisible());
    EXPECT_FALSE(popup->findChild<QPushButton*>("btn_Logout")->isVisible());
    EXPECT_FALSE(popup->findChild<QLabel*>("lb_email")->isVisible());
    pelvane_test::SaveScreenshot(popup, "AccountPopup");
    QWidget* opened = nullptr;
    // Registered before the click, because the form has been shown and closed again by the time
    // click() returns, as the check of ran right after it requires.
    auto ran = WhenShown<LoginForm>([&](LoginForm* form) {
        opened = form;
        form->close();
    });
    popup->findChild<QPushButton*>("btn_Login")->click();
    EXPECT_TRUE(*ran);
    EXPECT_FALSE(popup->isVisible());  // hidden before the form opened
    ASSERT_NE(opened, nullptr);
    // The form belongs to the popup's parent, not to the popup, which is already hidden at this
    // point.
    EXPECT_EQ(opened->parentWidget(), &window);
}

class LoginFormPage : public testing::Test {
  protected:
    // The window is never shown here. The form is visible all the same because it is a window of
    // its own; a plain child widget would stay invisible under a hidden parent.
    void SetUp() override {
        window.resize(1000, 700);
        form = new LoginForm(&window);
        form->show();
    }
    // Gives null for a name that no field has, and the callers use the result unchecked, so the
    // names must match the form's object names.
    QLineEdit* Edit(const char* name) { return form->findChild<QLineEdit*>(name); }
    QFrame* Warning() { return form->findChild<QFrame*>("frame_warning"); }
    QString WarningText() { return form->findChild<QLabel*>("label_warning")->text(); }
    void ClickLogin() { form->findChild<QPushButton*>("btn_UserLogin")->click(); }
    ScratchEnvironment env;
    QWidget window;
    // Created anew for each test and owned by the window.
    LoginForm* form = nullptr;
};

TEST_F(LoginFormPage, ShowsTheLoginPageAndWarnsBelowTheEmptyField) {
    EXPECT_EQ(form->size(), QSize(280, 397));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(form->findChild<QFrame*>("frame_Login")->isVisible());
    EXPECT_FALSE(form->findChild<QFrame*>("frame_Unconnect")->isVisible());
    EXPECT_FALSE(Warning()->isVisible());
    EXPECT_EQ(Edit("text_Password")->echoMode(), QLineEdit::Password);
    // Without an account host the reset line is plain text.
    EXPECT_FALSE(form->findChild<QLabel*>("lb_ForgotPassword")->text().contains("<a "));
    EXPECT_TRUE(
        form->findChild<QLabel*>("lb_ForgotPassword")->text().contains("Forgot your password?"));
    pelvane_test::SaveScreenshot(form, "LoginForm");

    const struct {
        const char* email;
        const char* password;
        const char* warning;
        // Vertical place of the warning, which tells the fields apart: 45 for the email, 83 for
        // the password. With both fields empty the email is reported first.
        int top;
    } cases[] = {{"", "", "Invalid email", 45},
                 {"", "secret", "Invalid email", 45},
                 {"user@example.com", "", "Invalid password", 83}};
    // Both fields are set anew in each round, since the key press that ends a round leaves a
    // letter in one of them.
    for (const auto& c : cases) {
        Edit("text_Email")->setText(c.email);
        Edit("text_Password")->setText(c.password);
        ClickLogin();
        EXPECT_TRUE(Warning()->isVisible()) << c.email;
        EXPECT_EQ(WarningText(), c.warning);
        EXPECT_EQ(Warning()->pos(), QPoint(22, c.top));
        if (c.top == 83) pelvane_test::SaveScreenshot(form, "LoginForm-warning");
        // Typing into either field takes the warning down again.
        QTest::keyClick(Edit(c.top == 45 ? "text_Email" : "text_Password"), Qt::Key_A);
        EXPECT_FALSE(Warning()->isVisible());
    }
}

TEST_F(LoginFormPage, SendsTheAddressToTheMemberServiceAndStaysOpen) {
    auto server = pelvane_test::StartTlsServer();
    ASSERT_TRUE(server);
    // The service refuses the login, so the test covers a request that is answered but not
    // granted.
    server->SetReply({HttpReply(R"({"retCode":1,"retMessage":"denied"})")});
    pelvane_test::TrustServers({server.get()});
    JovConfigWrapper& config = JovConfigWrapper::Instance();
    config.setSettingsRegistry(UserAccount::HostSettingKey(), "127.0.0.1");
    config.setSettingsRegistry(UserAccount::PortSettingKey(), QString::number(server->Port()));
    config.setSettingsRegistry(UserAccount::KeySettingKey(), "0123456789abcdef0123456789abcdef");
    Edit("text_Email")->setText(" user@example.com");  // sent as typed
    Edit("text_Password")->setText("pa55word");
    // Has to exist before the click, or an early end of the login would be missed.
    QSignalSpy ended(&UserAccount::Instance(), &UserAccount::signalLoginEnded);
    ClickLogin();
    ASSERT_TRUE(ended.wait(jov::testing::ScaledMs(10000)));
    const auto heads = server->RequestHeads();
    ASSERT_EQ(heads.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // request begins with the given text.
    EXPECT_EQ(heads[0].rfind("GET /Quorvix/Members/REQUESTLOGIN/JSON ", 0), 0u);
    // Two blanks follow the colon: one belongs to the header, the other was typed in front of the
    // address and is not trimmed.
    EXPECT_NE(heads[0].find("EMAIL:  user@example.com"), std::string::npos) << heads[0];
    // The password must not appear in readable form in the request head.
    EXPECT_EQ(heads[0].find("pa55word"), std::string::npos);
    // A refused login neither closes the form nor raises the field warning.
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(Warning()->isVisible());
    form->findChild<QPushButton*>("btn_Exit")->click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(LoginFormPage, RegisterOpensTheSignUpPageOfTheRegion) {
    pelvane_test::OpenedUrls opened;
    form->findChild<QPushButton*>("btn_UserRegister")->click();
    EXPECT_TRUE(opened.Urls().isEmpty());  // no account host set
    // Set while the form is already open: the second click then opens a page, so the host is read
    // at each click and not at construction.
    JovConfigWrapper::Instance().setSettingsRegistry(LoginForm::HostSettingKey(),
                                                     "account.example.com");
    form->findChild<QPushButton*>("btn_UserRegister")->click();
    ASSERT_EQ(opened.Urls().size(), 1);
    EXPECT_TRUE(form->isVisible());
    for (const auto& [index, address] : {std::pair{7, "https://account.example.com/kr_ko/#signup"},
                                         {1, "https://account.example.com/eu_de/#signup"},
                                         {6, "https://account.example.com/jp_ja/#signup"}})
        EXPECT_EQ(LoginForm::SignUpUrl("account.example.com", index).toString(), address);
    // A host setting that carries a path or a query is not taken as a host, and no address is made
    // from it.
    EXPECT_TRUE(LoginForm::SignUpUrl("evil.com/x?", 1).isEmpty());
    EXPECT_TRUE(LoginForm::SignUpUrl("", 1).isEmpty());
}
}  // namespace
