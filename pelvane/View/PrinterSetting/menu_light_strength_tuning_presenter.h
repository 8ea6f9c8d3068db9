#pragma once
// The logic of the light-strength tuning dialog: each showing reads the
// printer's setting, OK writes the slider's value back, each by a request
// whose answer comes later (the dialog may be closed by then). Failures of
// the printer calls are reported as error codes, once; a printer that does
// not answer is disconnected.
#include <QObject>
#include <QPointer>

class PrinterControlRefactoring;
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
    void Report(int result);

    PrinterControlRefactoring* control_;
    QPointer<menu_Light_Strength_Tuning> form_;
};
