#pragma once
// The general settings panel: the language of the user interface, applied at
// once, and the consent to sending usage feedback, stored when the panel
// closes after the user has answered it.
#include <QWidget>

#include <memory>

namespace Ui {
class menu_GeneralSettings;
}
class Translation;

class menu_GeneralSettings : public QWidget {
    Q_OBJECT

  public:
    explicit menu_GeneralSettings(QWidget* parent = nullptr);
    ~menu_GeneralSettings() override;

    /// Swallows the mouse wheel over the language combo.
    bool eventFilter(QObject* watched, QEvent* event) override;

    /// The language index of a combo row; -1 for no row.
    static int LanguageIndexOfRow(int row);
    /// The combo row of a language index; -1 for no language.
    static int RowOfLanguageIndex(int index);
    /// The panel height that fits a consent text measured this high.
    static int PanelHeightFor(int consentTextHeight);

  public slots:
    void on_btn_General_Settings_exit_clicked();
    /// Applies the language of the row and sizes the panel for its texts.
    void Language_CurrentIndexChanged(int id);
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// Fonts and texts; the language rows keep their own names.
    void UpdateLanguage();

  private:
    std::unique_ptr<Ui::menu_GeneralSettings> ui_;
    Translation* translation_ = nullptr;
    /// The user has clicked the consent box since the panel was shown.
    bool consentAnswered_ = false;
};
