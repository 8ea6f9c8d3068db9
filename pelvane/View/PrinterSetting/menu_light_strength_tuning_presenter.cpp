#include "View/PrinterSetting/menu_light_strength_tuning_presenter.h"

#include "Common/JovConfigWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterParameterController.h"
#include "View/PrinterSetting/menu_Light_Strength_Tuning.h"

menu_light_strength_tuning_presenter::menu_light_strength_tuning_presenter(
    PrinterControlRefactoring* printerControl, menu_Light_Strength_Tuning* form)
    : control_(printerControl),
      form_(form),
      parameters_(std::make_unique<PrinterParameterController>(
          [c = printerControl](PrinterParameterController::Call call) {
              return c->CallPrinter(std::move(call));
          })) {
    parameters_->SetErrorCallback([this](int code) {
        if (code != 0) emit signalErrorCode(code);
    });
    connect(form_, &menu_Light_Strength_Tuning::signalOKClicked, this,
            &menu_light_strength_tuning_presenter::OnOKClicked, Qt::DirectConnection);
    connect(form_, &menu_Light_Strength_Tuning::signalVisibilityChanged, this,
            &menu_light_strength_tuning_presenter::OnWidgetVisibilityChanged, Qt::DirectConnection);
}

menu_light_strength_tuning_presenter::~menu_light_strength_tuning_presenter() = default;

void menu_light_strength_tuning_presenter::OnWidgetVisibilityChanged(bool isShow) {
    if (!isShow) {
        emit signalWidgetHidden();
        return;
    }
    const bool connected = control_->CheckConnection();
    form_->SetControlsEnabled(connected);
    // Empty for a type without a display name.
    const QString name = JovConfigWrapper::Instance().toPrinterName(control_->GetPrinterType());
    // The scale first, so that the value is clamped into its range.
    form_->SetPrinterName(name);
    form_->SetValue(connected ? parameters_->GetLaserPower() : 0);
}

void menu_light_strength_tuning_presenter::OnOKClicked() {
    parameters_->SetLaserPower(form_->GetValue());
}
