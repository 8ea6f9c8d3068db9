#pragma once
// The privacy consent dialog: allow or disable the sending of usage data.
#include <QDialog>

class QLabel;
class QPushButton;

class GDPR : public QDialog {
    Q_OBJECT

  public:
    enum Choice { ALLOWED = 0, DISABLED = 1 };

    explicit GDPR(QWidget* parent = nullptr);

    /// Raises and runs the dialog modally: ALLOWED when the user allowed,
    /// DISABLED otherwise (also when the dialog was closed without a choice).
    int ShowModal();

  private:
    void UpdateLanguage();

    QLabel* title_;
    QLabel* text_;
    QPushButton* allow_;
    QPushButton* disable_;
    int choice_ = DISABLED;
};
