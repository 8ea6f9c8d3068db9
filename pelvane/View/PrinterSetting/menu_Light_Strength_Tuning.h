#pragma once
// The light-strength tuning dialog: a slider over the printer's signed
// light-strength setting, on the standard scale (-10 .. 10) or the compact
// one (-2 .. 2) by printer model. It never talks to the printer.
#include <QString>
#include <QWidget>

#include <memory>

class Translation;

namespace Ui {
class menu_Light_Strength_Tuning;
}

class menu_Light_Strength_Tuning : public QWidget {
    Q_OBJECT

  public:
    explicit menu_Light_Strength_Tuning(QWidget* parent = nullptr);
    ~menu_Light_Strength_Tuning() override;

    int GetValue() const;
    /// Clamped into the current scale's range.
    void SetValue(int value);
    /// The slider and OK; Cancel stays enabled.
    void SetControlsEnabled(bool enabled);
    /// The printer line, and the compact scale for the models that use it.
    void SetPrinterName(const QString& modelName);
    void ApplyStandardScale();
    void ApplyCompactScale();

  signals:
    void signalVisibilityChanged(bool visible);
    void signalOKClicked();

  public slots:
    void on_btn_LST_Cancel_clicked();
    void on_btn_LST_OK_clicked();
    void UpdateLanguage();
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void ApplyScale(const char* picture, const char* const* ticks, int range, int step);

    std::unique_ptr<Ui::menu_Light_Strength_Tuning> ui_;
    Translation* translation_;
};
