#pragma once
// The account popup beside the user button: the user picture, the name
// ("Guest": the account keeps no signed-in state) and the login button,
// which opens the login form. Its texts are the fixed English ones of its form.
#include <QWidget>

#include <memory>

namespace Ui {
class LoginPopup;
}

class AccountPopup : public QWidget {
    Q_OBJECT

  public:
    explicit AccountPopup(QWidget* parent = nullptr);
    ~AccountPopup() override;

  public slots:
    void BtnLogin_Clicked();
    void BtnLogout_Clicked();

  private:
    std::unique_ptr<Ui::LoginPopup> form_;
};
