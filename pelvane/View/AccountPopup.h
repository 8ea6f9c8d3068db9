#pragma once
// The account popup beside the user button: the user name ("Guest" while
// nobody is logged in) with login and logout.
#include <QWidget>

class QLabel;
class QPushButton;

class AccountPopup : public QWidget {
    Q_OBJECT

  public:
    explicit AccountPopup(QWidget* parent = nullptr);

    QString UserName() const;

  private:
    QLabel* name_;
    QPushButton* login_;
};
