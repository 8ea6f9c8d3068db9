#pragma once
// Runnable procedures around one printer command: the general proc that the
// command procedures use, and the procs of the job senders and value exports.
#include <functional>
#include <memory>

#include "Commands.h"

namespace Jov::Connect {

using Jov::Command::Texts;

/// Reports a failure: command number first, error code second.
using ProcErrorCallback = std::function<void(int, int)>;

/// Error codes shared by the procedures, procs and the framework.
enum ErrorCode : int {
    kOk = 0,
    kCommandFailed = 1,
    kNoDevice = 2,
    kOpenFailed = 3,
    kFileNotReadable = 4,
    kNotIdle = 5,
    kAnnounceStatus3 = 10,
    kAnnounceStatus1 = 11,
    kAnnounceStatus0 = 13,
    kAnnounceStatus2 = 14,
    kAnnounceUnknown = 12,
    kTransferCancelled = 16,
    kTransferFailed = 20,
    kTotalsZero = 21,
    kNotPrinting = 22,
    kApCountNone = 23,
    kApCountOne = 24,
    kApCountOther = 25,
    kApNotFound = 26,
    kApJoinFailed = 27,
    kNotOk = 29,
    kBadParameter = 30,
};

class IFcmdProc {
  public:
    IFcmdProc(IConnect* connection, ProcErrorCallback callback)
        : errorCallback(std::move(callback)), connection(connection) {}
    virtual ~IFcmdProc() = default;
    IFcmdProc(const IFcmdProc&) = delete;
    IFcmdProc& operator=(const IFcmdProc&) = delete;

    virtual int Execute(Texts& values) = 0;

    ProcErrorCallback errorCallback;
    IConnect* connection;
    Texts parameters;

  protected:
    void Report(int number, int code) const {
        if (errorCallback) errorCallback(number, code);
    }
};

/// Runs one command that its creator owns: 0 OK, 1 failed, 29 not OK.
class GeneralCommandProc final : public IFcmdProc {
  public:
    GeneralCommandProc(IConnect* connection, Jov::Command::AbstractCommand* command,
                       ProcErrorCallback callback)
        : IFcmdProc(connection, std::move(callback)), command(command) {}

    int Execute(Texts& values) override;

    std::string GetValue(const std::string& key) const;
    int GetIntValue(const std::string& key) const;
    float GetFloatValue(const std::string& key) const;
    bool GetBoolValue(const std::string& key) const;

    Jov::Command::AbstractCommand* command;
};

/// Decimal text to int as strtol reads it, clamped to the int range; 0 when
/// the text holds no number.
int TextToInt(const std::string& text);
float TextToFloat(const std::string& text);

/// Reads the text of one job-file argument set (the job being sent).
struct FileArguments {
    int a1 = 0;
    int a2 = 0;
    std::string resinId;
    float resinAmount = 0;
    float a5 = 0;
    int a6 = 0;
    int a7 = 0;
    int a8 = 0;
    std::string a9;
    std::string fileVersion;
};

/// Printer must be idle: 0, 1 command failed, 5 not idle.
class F102proc final : public IFcmdProc {
  public:
    using IFcmdProc::IFcmdProc;
    int Execute(Texts& values) override;
};

/// Announces the job: 0, 1, or 13, 11, 14, 10 by the announcement status.
class F103proc final : public IFcmdProc {
  public:
    F103proc(IConnect* connection, ProcErrorCallback callback, FileArguments arguments)
        : IFcmdProc(connection, std::move(callback)), arguments_(std::move(arguments)) {}
    int Execute(Texts& values) override;
    /// The eleven request parameters of the announcement.
    static Texts Parameters(const FileArguments& arguments);

  private:
    FileArguments arguments_;
};

class F140Proc final : public IFcmdProc {
  public:
    using IFcmdProc::IFcmdProc;
    int Execute(Texts& values) override;
};
class F141Proc final : public IFcmdProc {
  public:
    using IFcmdProc::IFcmdProc;
    int Execute(Texts& values) override;
};
class F188Proc final : public IFcmdProc {
  public:
    using IFcmdProc::IFcmdProc;
    int Execute(Texts& values) override;
};
class F189Proc final : public IFcmdProc {
  public:
    using IFcmdProc::IFcmdProc;
    int Execute(Texts& values) override;
};

/// "%f" of a float, in the C locale.
std::string FixedText(double value);

}  // namespace Jov::Connect
