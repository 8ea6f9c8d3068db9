#pragma once
// The small modal dialog that asks for the name of a new open-mode profile.
// It only collects the name: a receiver of signalNewProfile decides whether
// it is taken (success true), and only then does the dialog close.
#include <QDialog>

#include <memory>

class QKeyEvent;
class Translation;

namespace Ui {
class NewProfileForm;
}

class OpenModeNewProfile : public QDialog {
    Q_OBJECT

  public:
    /// Without showCancel the Cancel button is hidden; Escape still closes.
    OpenModeNewProfile(bool showCancel, QWidget* parent = nullptr);
    ~OpenModeNewProfile() override;

  signals:
    /// The typed name, untrimmed and never empty.
    void signalNewProfile(QString name, bool& success);

  public slots:
    void OnBtnSave_Clicked();
    void OnBtnCancel_Clicked();
    void on_text_ProfileName_returnPressed();
    void UpdateLanguage();

  protected:
    /// Return and Enter stop here, so the default button never fires.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Save();

    Translation* translation_;
    std::unique_ptr<Ui::NewProfileForm> ui_;
    bool showCancel_;
};
