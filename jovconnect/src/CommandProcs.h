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
    /// The getters give 0 (false) for an absent key. A value that holds no
    /// number, or one outside the type's range, also gives 0 and marks the
    /// reply as one that cannot be read (Unreadable).
    int GetIntValue(const std::string& key) const;
    float GetFloatValue(const std::string& key) const;
    bool GetBoolValue(const std::string& key) const;
    /// A value text of the reply (one of its values by position) as an int,
    /// with the rule of GetIntValue.
    int IntOf(const std::string& text) const;
    /// GetIntValue for a value the reply must carry: absent or empty, it
    /// cannot be read either.
    int GetRequiredIntValue(const std::string& key) const;
    /// True once a getter met a value it could not read.
    bool Unreadable() const { return unreadable_; }

    Jov::Command::AbstractCommand* command;

  private:
    mutable bool unreadable_ = false;
};

/// Decimal text to int as strtol reads it: leading white space and a sign,
/// the digits up to the first other character (12abc reads 12). The empty
/// text reads as 0. False for a text without digits or a number outside the
/// int range (value is then 0).
bool ReadInt(const std::string& text, int& value);
/// The same for a decimal float (fraction and exponent allowed); false also
/// for infinities and NaN.
bool ReadFloat(const std::string& text, float& value);
/// ReadInt clamped to the int range, 0 for a text without digits (settings).
int TextToInt(const std::string& text);

/// Runs one factory command through a GeneralCommandProc with an empty
/// callback and hands the proc, the reply's values and the proc's result
/// (0, 1 or 29) to read, also after a failure. Returns that result, or 1
/// when read met a value of an OK reply that cannot be read; 1 when the
/// factory has no such command (read is then not called). The proc is
/// destroyed before the command.
template <typename Read>
int RunCommand(IConnect* connection, int number, const Texts& parameters, Read&& read) {
    const std::unique_ptr<Jov::Command::CommandBase> command =
        Jov::Command::CreateCommand(connection, number, parameters);
    if (!command) return kCommandFailed;
    const auto proc = std::make_unique<GeneralCommandProc>(connection, command.get(), nullptr);
    Texts values;
    const int result = proc->Execute(values);
    read(static_cast<const GeneralCommandProc&>(*proc), static_cast<const Texts&>(values), result);
    return result == kOk && proc->Unreadable() ? static_cast<int>(kCommandFailed) : result;
}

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
