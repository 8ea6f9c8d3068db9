/*
 * Sends one printer command as a text line and turns the answer into a result code, a status
 * verdict and values. Execute fixes the order: BuildRequest makes the line, the connection
 * exchanges it, ParseReply fills tokens, Retry may repeat the exchange, and NotifyResult hands the
 * outcome to the callback. ParseReply leaves its findings in tokens, replyNumber and statusOk, so
 * the last step sees whatever the latest parsed reply left there.
 */
#include "Command.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/DebugOutput.h"

namespace Jov::Command {

std::string ConcatText(const std::string& a, const std::string& b, const std::string& c) {
    std::string text;
    text.reserve(a.size() + b.size() + c.size());
    text += a;
    text += b;
    text += c;
    return text;
}

std::string ConcatText(const std::string& a, const std::string& b, int n) {
    return a + b + std::to_string(n);
}

// Parsing stops at the first character that is no digit, so "F190" from position 1 gives 190.
// number is written only on success.
bool TokenNumber(const std::string& token, std::size_t position, int& number) {
    if (position >= token.size()) return false;
    const char* begin = token.c_str() + position;
    char* end = nullptr;
    // strtol sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    number = static_cast<int>(value);
    return true;
}

int TokenNumber(const std::string& token, std::size_t position) {
    int number = -1;
    return TokenNumber(token, position, number) ? number : -1;
}

std::string SubstrWithoutNewline(const std::string& token, std::size_t position,
                                 std::size_t offset) {
    const std::size_t start = position + offset;
    // A start equal to the size is fine and gives an empty part; beyond it substr would throw.
    if (start > token.size()) return {};
    std::string part = token.substr(start);
    if (part.find('\n') != std::string::npos) part.pop_back();
    return part;
}

std::string TokenValue(const std::string& token, std::size_t position) {
    return SubstrWithoutNewline(token, position, 0);
}

// Only spaces separate: "F190 OK  S:3" gives "F190", "OK" and "S:3", while a line end stays inside
// its token.
Texts SplitTokens(const std::string& reply) {
    Texts tokens;
    const std::size_t length = reply.find('\0');
    const std::string_view text(reply.data(), length == std::string::npos ? reply.size() : length);
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) tokens.emplace_back(text.substr(start, i - start));
    }
    return tokens;
}

bool HoldsLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

void DebugLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up its argument list, so it runs on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        // vsnprintf also writes a terminating NUL; the extra byte makes room for it and pop_back
        // removes it.
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        text.pop_back();
    }
    va_end(args);
    jov::platform::DebugOutput("[QMT]" + text + "\n");
}

int AbstractCommand::Execute() {
    // NotifyResult returns early without a callback, so values of an earlier run have to be
    // dropped here.
    results.clear();
    const std::string request = BuildRequest();
    const std::string reply = connection->Execute(request);
    int result = ParseReply(reply);
    Retry(result, request);
    NotifyResult();
    return result;
}

std::string CommandBase::BuildRequest() const {
    if (parameters.size() == 1) {
        // A break inside the parameter would split the request into two lines, so an empty request
        // is returned instead.
        if (HoldsLineBreak(parameters[0])) return {};
        return ConcatText(ConcatText("F", "", commandNumber), ConcatText(" S", parameters[0], ""),
                          "\r\n");
    }
    return ConcatText("F", "", commandNumber) + "\r\n";
}

// For command 190, "F190 OK" gives 0, "F191 OK" gives -2 and a lone "F190" gives -1. An own reply
// without OK still gives 0; only statusOk tells the difference.
int CommandBase::ParseReply(const std::string& reply) {
    tokens = SplitTokens(reply);
    if (tokens.size() < 2) return kReplyMissing;
    int number = 0;
    // A first token without a readable number answers no command.
    if (!TokenNumber(tokens[0], 1, number)) return kReplyForeign;
    replyNumber = number;
    if (replyNumber != commandNumber) return kReplyForeign;
    statusOk = IsStatusOk(tokens);
    return kReplyOwn;
}

// A missing reply is asked for again, while after a foreign one only the next reply is read,
// without resending. Results -1, -2, -1 lead to resend, reread, resend, so three rounds are the
// most.
void CommandBase::Retry(int& result, const std::string& request) {
    if (result == kReplyOwn) return;
    int resends = 0;
    int rereads = 0;
    do {
        connection->Pause(std::chrono::milliseconds(kRetryPauseMs));
        if (result == kReplyMissing) {
            result = ParseReply(connection->Execute(request));
            ++resends;
        } else {
            result = ParseReply(connection->Receive());
            ++rereads;
        }
    } while (result != kReplyOwn && resends < 2 && rereads < 2);
}

bool CommandBase::IsStatusOk(const Texts& list) const {
    return list.size() > 1 && list[1] == "OK";
}

Texts CommandBase::GetKeys() const {
    Texts keys;
    for (const std::string& token : tokens) {
        const std::size_t colon = token.find(':');
        // "S:3" gives the key "S"; "OK" and ":3" give none.
        if (colon != std::string::npos && colon > 0) keys.push_back(token.substr(0, colon));
    }
    return keys;
}

void CommandBase::NotifyResult() {
    if (!replyCallback) return;
    const Texts values = GetValues();
    results = ParseValueMap();
    if (results.empty()) {
        const Texts keys = GetKeys();
        if (keys.size() == values.size()) {
            // emplace keeps the first value when a key occurs twice.
            for (std::size_t i = 0; i < keys.size(); ++i) results.emplace(keys[i], values[i]);
        } else {
            DebugLog("Failed to get command: F%d", commandNumber);
        }
    }
    replyCallback(commandNumber, replyNumber, statusOk, values);
}

}  // namespace Jov::Command
