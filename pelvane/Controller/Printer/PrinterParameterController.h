#pragma once
// The printer's Z compensation and laser power, for the printer settings
// dialogs. A failed call reports the library's result k as k + 0x2FFF to the
// error callback; -0x2FFF is never reported (it would give code 0).
#include <functional>

class JovConnectWrapper;

class PrinterParameterController {
  public:
    using ErrorCallback = std::function<void(int code)>;

    /// binding: not owned; may be null (every call then fails with -1).
    explicit PrinterParameterController(JovConnectWrapper* binding);

    void SetErrorCallback(ErrorCallback callback) { errorCallback_ = std::move(callback); }

    /// The printer's state; false when the read failed.
    bool GetZCompensation();
    /// The library's result.
    int SetZCompensation(bool on);
    /// The laser power; 0 when the read failed.
    int GetLaserPower();
    /// 0 on success, else the library's result.
    int SetLaserPower(int value);

  private:
    void Report(int result);

    JovConnectWrapper* binding_;
    ErrorCallback errorCallback_;
};
