#include "View/PrinterSetting/PrinterConnectionPresenter.h"

#include "Controller/Printer/PrinterControlRefactoring.h"
#include "View/PrinterSetting/PrinterConnectionForm.h"

PrinterConnectionPresenter::PrinterConnectionPresenter(PrinterConnectionForm* form,
                                                       PrinterControlRefactoring* control)
    : form_(form), control_(control) {
    form_->SetCurrentPrinter(control_->GetPrinter());
    connect(form_, &PrinterConnectionForm::signalConnectToPrinter, control_,
            &PrinterControlRefactoring::SetPrinter);
}

void PrinterConnectionPresenter::ShowForm() {
    if (!form_) return;
    if (QWidget* window = form_->parentWidget())
        form_->move(window->mapToGlobal(window->rect().center()) - form_->rect().center());
    form_->show();
    form_->raise();
    shown_ = true;
}

void PrinterConnectionPresenter::HideForm() {
    if (form_) form_->hide();
    shown_ = false;
}
