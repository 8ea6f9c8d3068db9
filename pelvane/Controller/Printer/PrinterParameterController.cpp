/*
 * Reads and sets two printer parameters, Z compensation and laser power, by passing each library
 * call to runner_. The methods hand the result to Report before returning, so a failure reaches
 * the error callback if one is set.
 */
#include "Controller/Printer/PrinterParameterController.h"

#include <memory>

#include "Common/JovConnectWrapper.h"

namespace {
constexpr int kErrorBase = 0x2FFF;
}

// Without a binding a call gives -1, which Report passes on as 0x2FFE. The pointer is kept, so the
// binding must outlive the controller.
PrinterParameterController::PrinterParameterController(JovConnectWrapper* binding)
    : runner_([binding](Call call) { return binding ? call(*binding) : -1; }) {}

PrinterParameterController::PrinterParameterController(Runner runner)
    : runner_(std::move(runner)) {}

void PrinterParameterController::Report(int result) {
    // A result of -0x2FFF would become code 0, so it is not reported.
    if (result == 0 || result == -kErrorBase) return;
    if (errorCallback_) errorCallback_(result + kErrorBase);
}

bool PrinterParameterController::GetZCompensation() {
    // Shared: a read that outlives its bound still writes somewhere valid.
    auto on = std::make_shared<bool>(false);
    const int result = runner_(
        [on](JovConnectWrapper& binding) { return binding.API_GetZCompensation(on.get()); });
    Report(result);
    return result == 0 && *on;
}

int PrinterParameterController::SetZCompensation(bool on) {
    const int result =
        runner_([on](JovConnectWrapper& binding) { return binding.API_SetZCompensation(on); });
    Report(result);
    return result;
}

int PrinterParameterController::GetLaserPower() {
    auto power = std::make_shared<int>(0);
    const int result = runner_(
        [power](JovConnectWrapper& binding) { return binding.API_GetLaserPower(power.get()); });
    Report(result);
    // 0 is returned for a failed read too, so the value alone does not show a failure.
    return result == 0 ? *power : 0;
}

int PrinterParameterController::SetLaserPower(int value) {
    const int result =
        runner_([value](JovConnectWrapper& binding) { return binding.API_SetLaserPower(value); });
    Report(result);
    return result;
}
