#pragma once
// The logic of the light-strength tuning dialog: each showing reads the
// printer's setting, OK writes the slider's value back. Failures of the
// printer calls are reported as error codes.
#include <QObject>

#include <memory>

class PrinterControlRefactoring;
class PrinterParameterController;
class menu_Light_Strength_Tuning;

class menu_light_strength_tuning_presenter : public QObject {
    Q_OBJECT

  public:
    menu_light_strength_tuning_presenter(PrinterControlRefactoring* printerControl,
                                         menu_Light_Strength_Tuning* form);
    ~menu_light_strength_tuning_presenter() override;

  signals:
    void signalErrorCode(int err);
    void signalWidgetHidden();

  public slots:
    void OnWidgetVisibilityChanged(bool isShow);
    void OnOKClicked();

  private:
    PrinterControlRefactoring* control_;
    menu_Light_Strength_Tuning* form_;
    std::unique_ptr<PrinterParameterController> parameters_;
};
