#pragma once
// The editor settings panel: the length units the editor shows. The panel
// shows the editor's units whenever it is shown and hands the chosen row back
// whenever it is hidden; there is no cancel.
#include <QWidget>

#include <memory>

namespace Ui {
class menu_editorsettings;
}
class Translation;

class menu_EditorSettings : public QWidget {
    Q_OBJECT

  public:
    explicit menu_EditorSettings(QWidget* parent = nullptr);
    ~menu_EditorSettings() override;

    /// Swallows the mouse wheel over the units combo.
    bool eventFilter(QObject* watched, QEvent* event) override;

  public slots:
    void on_btn_EditorSettings_exit_clicked();
    /// Choosing a row takes effect only when the panel hides.
    void Units_currentIndexChanged(int id);
    /// Fonts and texts; refills the units rows and selects millimetres.
    void UpdateLanguage();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    std::unique_ptr<Ui::menu_editorsettings> ui_;
    Translation* translation_ = nullptr;
};
