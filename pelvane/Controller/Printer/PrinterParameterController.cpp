#include "Controller/Printer/PrinterParameterController.h"

#include "Common/JovConnectWrapper.h"

namespace {
constexpr int kErrorBase = 0x2FFF;
}

PrinterParameterController::PrinterParameterController(JovConnectWrapper* binding)
    : binding_(binding) {}

void PrinterParameterController::Report(int result) {
    if (result == 0 || result == -kErrorBase) return;
    if (errorCallback_) errorCallback_(result + kErrorBase);
}

bool PrinterParameterController::GetZCompensation() {
    bool on = false;
    const int result = binding_ ? binding_->API_GetZCompensation(&on) : -1;
    Report(result);
    return result == 0 && on;
}

int PrinterParameterController::SetZCompensation(bool on) {
    const int result = binding_ ? binding_->API_SetZCompensation(on) : -1;
    Report(result);
    return result;
}

int PrinterParameterController::GetLaserPower() {
    int power = 0;
    const int result = binding_ ? binding_->API_GetLaserPower(&power) : -1;
    Report(result);
    return result == 0 ? power : 0;
}

int PrinterParameterController::SetLaserPower(int value) {
    const int result = binding_ ? binding_->API_SetLaserPower(value) : -1;
    Report(result);
    return result;
}
