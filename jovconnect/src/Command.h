#pragma once
// One printer command: the request line it builds, the reply it parses, the
// retry rule and how the reply's values reach the caller.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "IConnect.h"

namespace Jov::Command {

using Jov::Connect::IConnect;
using Texts = std::vector<std::string>;
using ValueMap = std::map<std::string, std::string>;

/// Called at the end of Execute: command number, the number read from the
/// reply, the status verdict and the reply's values.
using ReplyCallback = std::function<void(int, int, bool, Texts)>;

/// Result codes of ParseReply, Retry and Execute.
enum : int {
    kReplyOwn = 0,       // the reply carried the command's own number
    kReplyMissing = -1,  // fewer than two tokens (an empty reply included)
    kReplyForeign = -2,  // another command's number, or no readable number
};

class AbstractCommand {
  public:
    AbstractCommand(IConnect* connection, Texts parameters)
        : parameters(std::move(parameters)), connection(connection) {}
    virtual ~AbstractCommand() = default;
    AbstractCommand(const AbstractCommand&) = delete;
    AbstractCommand& operator=(const AbstractCommand&) = delete;

    /// Runs the whole exchange; 0, -1 or -2.
    virtual int Execute();
    virtual int GetCommandNumber() const = 0;
    virtual void Retry(int& result, const std::string& request) {
        (void)result;
        (void)request;
    }
    virtual std::string BuildRequest() const = 0;
    virtual int ParseReply(const std::string& reply) = 0;
    virtual Texts GetValues() const = 0;
    virtual void NotifyResult() = 0;

    /// Values of the last reply, filled by NotifyResult.
    ValueMap results;
    const Texts parameters;

  protected:
    IConnect* connection;
};

class CommandBase : public AbstractCommand {
  public:
    CommandBase(IConnect* connection, Texts parameters, ReplyCallback callback, int number)
        : AbstractCommand(connection, std::move(parameters)),
          replyCallback(std::move(callback)),
          commandNumber(number) {}

    int GetCommandNumber() const override { return commandNumber; }
    void Retry(int& result, const std::string& request) override;
    std::string BuildRequest() const override;
    int ParseReply(const std::string& reply) override;
    Texts GetValues() const override { return {}; }
    void NotifyResult() override;

    virtual bool IsStatusOk(const Texts& tokens) const;
    virtual Texts GetKeys() const;
    virtual ValueMap ParseValueMap() const { return {}; }

    const Texts& Tokens() const { return tokens; }
    bool StatusOk() const { return statusOk; }
    int ReplyNumber() const { return replyNumber; }

    ReplyCallback replyCallback;

  protected:
    Texts tokens;
    int commandNumber;
    /// -1 until a reply of at least two tokens was read.
    int replyNumber = -1;
    bool statusOk = false;
};

/// Retry pause of one attempt.
inline constexpr int kRetryPauseMs = 1000;

// Shared text helpers.
std::string ConcatText(const std::string& a, const std::string& b, const std::string& c);
std::string ConcatText(const std::string& a, const std::string& b, int n);
/// Reads a decimal number from position on; false when there is none or it
/// does not fit an int.
bool TokenNumber(const std::string& token, std::size_t position, int& number);
/// The number, or -1 when there is none.
int TokenNumber(const std::string& token, std::size_t position);
std::string TokenValue(const std::string& token, std::size_t position);
/// The token from position + offset on; when that part holds a line feed its
/// last character is dropped. Empty when position + offset lies past the end.
std::string SubstrWithoutNewline(const std::string& token, std::size_t position,
                                 std::size_t offset);
/// Splits a reply (up to its first NUL) at spaces; no empty tokens.
Texts SplitTokens(const std::string& reply);
/// True when the text holds CR or LF.
bool HoldsLineBreak(const std::string& text);
void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Jov::Command
