#pragma once
// Asks whether to install a newer version of the program.
#include <QDialog>

class QLabel;

class UpdateDialog : public QDialog {
    Q_OBJECT

  public:
    explicit UpdateDialog(QWidget* parent = nullptr);

    void SetUpdateInfo(const QString& iconPath, const QString& title, const QString& version,
                       const QString& releaseNote);
    /// Runs the dialog; true when the user chose to update.
    bool AskUpdate();

  private:
    QLabel* icon_;
    QLabel* title_;
    QLabel* version_;
    QLabel* note_;
};
