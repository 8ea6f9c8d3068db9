#pragma once
// The logic of the printer connection dialog.
#include <QObject>
#include <QPointer>

class PrinterConnectionForm;
class PrinterControlRefactoring;

class PrinterConnectionPresenter : public QObject {
    Q_OBJECT

  public:
    PrinterConnectionPresenter(PrinterConnectionForm* form, PrinterControlRefactoring* control);

    void ShowForm();
    void HideForm();
    bool IsFormShown() const { return shown_; }
    PrinterConnectionForm* Form() const { return form_; }

  signals:
    void signalErrorOccurred(int code);

  private:
    QPointer<PrinterConnectionForm> form_;
    PrinterControlRefactoring* control_;
    bool shown_ = false;
};
