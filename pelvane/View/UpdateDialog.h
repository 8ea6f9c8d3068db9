#pragma once
// Asks whether to install a newer version of the program: the edition's
// icon and name, the new version and its release note, Cancel and Update.
// It only answers; the caller downloads and starts the installer.
#include <QDialog>

#include <memory>

class Translation;
namespace Ui {
class UpdateDialog;
}

class UpdateDialog : public QDialog {
    Q_OBJECT

  public:
    explicit UpdateDialog(QWidget* parent = nullptr);
    ~UpdateDialog() override;

    /// The release note is shown as delivered (rich text when it is HTML).
    void SetUpdateInfo(const QString& iconPath, const QString& title, const QString& version,
                       const QString& releaseNote);
    /// Runs the dialog modally; true only when Update ended it.
    bool AskUpdate();

  public slots:
    void UpdateLanguage();

  private slots:
    void on_pb_CheckUpdate_Update_clicked();
    void on_pb_CheckUpdate_Cancel_clicked();

  private:
    Translation* translation_ = nullptr;
    std::unique_ptr<Ui::UpdateDialog> form_;
};
