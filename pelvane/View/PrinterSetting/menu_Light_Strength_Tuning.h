#pragma once
// The light-strength tuning window of the connected printer.
#include <QWidget>

class QLabel;

class menu_Light_Strength_Tuning : public QWidget {
    Q_OBJECT

  public:
    explicit menu_Light_Strength_Tuning(QWidget* parent = nullptr);

    void ShowState(const QString& text);

  private:
    QLabel* state_;
};
