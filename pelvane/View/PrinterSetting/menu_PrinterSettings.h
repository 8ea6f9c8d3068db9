#pragma once
// The printer settings window; opens the light-strength tuning.
#include <QWidget>

class QLabel;

class menu_PrinterSettings : public QWidget {
    Q_OBJECT

  public:
    explicit menu_PrinterSettings(QWidget* parent = nullptr);

    /// Shows the current printer's name and whether it is connected.
    void ShowPrinter(const QString& name, bool connected);

  signals:
    void signalLightStrengthTuningClicked();

  private:
    QLabel* printer_;
};
