#pragma once
// The login form of the maker's member service: e-mail address, password,
// login, and a register button that opens the sign-up page in the browser.
// Login checks that both fields are filled and hands them to the user
// account, which asks the member service; nothing is stored. Its texts are
// the fixed English ones of its form.
//
// Setting (empty by default: no page is opened, the reset line has no
// link): "AccountServiceHost", the host of the sign-up and reset pages.
#include <QDialog>

#include <memory>

namespace Ui {
class UserLogin;
}

class LoginForm : public QDialog {
    Q_OBJECT

  public:
    explicit LoginForm(QWidget* parent = nullptr);
    ~LoginForm() override;

    static QString HostSettingKey() { return QStringLiteral("AccountServiceHost"); }
    /// The sign-up page for a language index; empty without a valid host.
    static QUrl SignUpUrl(const QString& host, int languageIndex);

  public slots:
    void OnBtnRetry_Clicked();
    void OnBtnLogin_Clicked();
    void OnBtnRegister_Clicked();
    void OnTextEmail_textChanged(const QString& text);
    void OnTextPassword_textChanged(const QString& text);

  private:
    std::unique_ptr<Ui::UserLogin> form_;
};
