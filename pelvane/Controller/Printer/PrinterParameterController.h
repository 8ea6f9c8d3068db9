#pragma once
// The printer's Z compensation and laser power, for the printer settings
// dialogs. A failed call reports the library's result k as k + 0x2FFF to the
// error callback; -0x2FFF is never reported (it would give code 0).
#include <functional>

class JovConnectWrapper;

class PrinterParameterController {
  public:
    using ErrorCallback = std::function<void(int code)>;
    using Call = std::function<int(JovConnectWrapper&)>;
    /// Runs a call on the printer and gives its result, or kNoAnswer when
    /// the call got no answer in time. The call owns what it writes.
    using Runner = std::function<int(Call)>;
    /// The library's "no usable reply"; reported as 0x3000.
    static constexpr int kNoAnswer = 1;

    /// binding: not owned; may be null (every call then fails with -1).
    /// Calls run at once, bounded only by the library's own time-outs.
    explicit PrinterParameterController(JovConnectWrapper* binding);
    /// Every call goes through runner (the printer control's bounded calls).
    explicit PrinterParameterController(Runner runner);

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

    Runner runner_;
    ErrorCallback errorCallback_;
};
