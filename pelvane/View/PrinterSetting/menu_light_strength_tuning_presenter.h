#pragma once
// The logic of the light-strength tuning window. Tuning needs a connected
// printer; without one the window says so and nothing is sent.
#include <QObject>

class PrinterControlRefactoring;
class menu_Light_Strength_Tuning;

class menu_light_strength_tuning_presenter : public QObject {
    Q_OBJECT

  public:
    menu_light_strength_tuning_presenter(PrinterControlRefactoring* control,
                                         menu_Light_Strength_Tuning* window);

  signals:
    void signalErrorCode(int code);

  private:
    PrinterControlRefactoring* control_;
    menu_Light_Strength_Tuning* window_;
};
