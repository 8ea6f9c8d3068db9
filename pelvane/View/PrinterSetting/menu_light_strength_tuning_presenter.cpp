#include "View/PrinterSetting/menu_light_strength_tuning_presenter.h"

#include <memory>

#include "Common/JovConfigWrapper.h"
#include "Common/JovConnectWrapper.h"
#include "Controller/Printer/PrinterControlRefactoring.h"
#include "Controller/Printer/PrinterParameterController.h"
#include "View/PrinterSetting/menu_Light_Strength_Tuning.h"

menu_light_strength_tuning_presenter::menu_light_strength_tuning_presenter(
    PrinterControlRefactoring* printerControl, menu_Light_Strength_Tuning* form)
    : control_(printerControl), form_(form) {
    connect(form_, &menu_Light_Strength_Tuning::signalOKClicked, this,
            &menu_light_strength_tuning_presenter::OnOKClicked, Qt::DirectConnection);
    connect(form_, &menu_Light_Strength_Tuning::signalVisibilityChanged, this,
            &menu_light_strength_tuning_presenter::OnWidgetVisibilityChanged, Qt::DirectConnection);
}

menu_light_strength_tuning_presenter::~menu_light_strength_tuning_presenter() = default;

void menu_light_strength_tuning_presenter::Report(int result) {
    if (result == 0) return;
    // A printer that does not answer is lost: its one message is said by
    // whoever saw it first.
    if (result == PrinterParameterController::kNoAnswer || result == 2) {
        if (!control_->IsConnected()) return;
        control_->LoseConnection("Light strength: the printer does not answer:", result);
    }
    if (result + PrinterControlRefactoring::kErrorBase != 0)
        emit signalErrorCode(result + PrinterControlRefactoring::kErrorBase);
}

void menu_light_strength_tuning_presenter::OnWidgetVisibilityChanged(bool isShow) {
    if (!isShow) {
        emit signalWidgetHidden();
        return;
    }
    // The state last read; the printer's value follows on its answer.
    const bool connected = control_->GetPrinterStatus() != PRINTER_STATUS_UNCONNECTED;
    // Until the printer's value is read the slider waits for it.
    form_->SetControlsEnabled(false);
    // Empty for a type without a display name.
    const QString name = JovConfigWrapper::Instance().toPrinterName(control_->GetPrinterType());
    // The scale first, so that the value is clamped into its range.
    form_->SetPrinterName(name);
    form_->SetValue(0);
    if (!connected) return;
    auto power = std::make_shared<int>(0);
    control_->CallPrinterAsync(
        [power](JovConnectWrapper& binding) { return binding.API_GetLaserPower(power.get()); },
        this,
        [this, power](int result) {
            Report(result);
            if (!form_) return;
            if (result == 0) form_->SetValue(*power);
            form_->SetControlsEnabled(true);
        });
}

void menu_light_strength_tuning_presenter::OnOKClicked() {
    // A printer lost meanwhile has been said once: nothing to write to.
    if (!control_->IsConnected()) return;
    const int value = form_->GetValue();
    control_->CallPrinterAsync(
        [value](JovConnectWrapper& binding) { return binding.API_SetLaserPower(value); }, this,
        [this](int result) { Report(result); });
}
