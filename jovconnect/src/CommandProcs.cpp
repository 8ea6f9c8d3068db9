/*
 * Runs single printer commands and turns their replies into result codes and typed values. An
 * Execute hands its command a reply callback that writes into variables of that same call, runs
 * the command, and then judges what the callback left there. The general proc works on a command
 * its creator owns and notes values it could not read, so that note has to be checked after the
 * last getter.
 */
#include "CommandProcs.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Jov::Connect {

using namespace Jov::Command;

bool ReadInt(const std::string& text, int& value) {
    value = 0;
    if (text.empty()) return true;
    // strtol sets errno only on an error, so an old ERANGE would otherwise fail a good number. The
    // INT checks matter where long is wider than int.
    errno = 0;
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    value = static_cast<int>(n);
    return true;
}

bool ReadFloat(const std::string& text, float& value) {
    value = 0.0f;
    if (text.empty()) return true;
    // strtof follows LC_NUMERIC; printer values always use a point.
    const char* begin = text.c_str();
    const char* const end = begin + text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
    // from_chars takes no leading plus, so it is skipped here, but not before a minus: +5 reads as
    // 5 while +-5 is refused.
    if (begin < end && *begin == '+' && begin + 1 < end && begin[1] != '-') ++begin;
    float n = 0.0f;
    const auto [ptr, ec] = std::from_chars(begin, end, n);
    if (ec != std::errc() || ptr == begin || !std::isfinite(n)) return false;
    value = n;
    return true;
}

int TextToInt(const std::string& text) {
    int value = 0;
    if (ReadInt(text, value)) return value;
    // ReadInt also fails for a text without digits, so a second strtol tells the cases apart:
    // 99999999999 gives INT_MAX, abc gives 0.
    errno = 0;
    const long n = std::strtol(text.c_str(), nullptr, 10);
    if (n > INT_MAX || (errno == ERANGE && n > 0)) return INT_MAX;
    if (n < INT_MIN || (errno == ERANGE && n < 0)) return INT_MIN;
    return 0;
}

std::string FixedText(double value) {
    // The longest double in this form has a sign, 309 digits, a point and 6 decimals, 317
    // characters.
    char buffer[400];
    const auto [ptr, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (ec != std::errc()) return "0.000000";
    return std::string(buffer, ptr);
}

int GeneralCommandProc::Execute(Texts& values) {
    values.clear();
    unreadable_ = false;
    bool ok = false;
    if (auto* base = dynamic_cast<CommandBase*>(command)) {
        // Each run sets a new callback, because it refers to this call's ok and the caller's
        // values. A command that is no CommandBase gets none, and its run ends as kNotOk unless
        // Execute fails.
        base->replyCallback = [&ok, &values](int, int, bool statusOk, Texts replyValues) {
            ok = statusOk;
            values = std::move(replyValues);
        };
    }
    const int r = command->Execute();
    const int number = command->GetCommandNumber();
    if (r != 0) {
        Report(number, r);
        return kCommandFailed;
    }
    if (!ok) {
        Report(number, kNotOk);
        return kNotOk;
    }
    return kOk;
}

std::string GeneralCommandProc::GetValue(const std::string& key) const {
    const auto it = command->results.find(key);
    return it == command->results.end() ? std::string() : it->second;
}
int GeneralCommandProc::GetIntValue(const std::string& key) const {
    return IntOf(GetValue(key));
}
int GeneralCommandProc::IntOf(const std::string& text) const {
    int value = 0;
    if (!ReadInt(text, value)) unreadable_ = true;
    return value;
}
int GeneralCommandProc::GetRequiredIntValue(const std::string& key) const {
    const std::string text = GetValue(key);
    // IntOf takes an empty text as a plain 0, so a missing value has to be marked here.
    if (text.empty()) unreadable_ = true;
    return IntOf(text);
}
float GeneralCommandProc::GetFloatValue(const std::string& key) const {
    float value = 0.0f;
    if (!ReadFloat(GetValue(key), value)) unreadable_ = true;
    return value;
}
bool GeneralCommandProc::GetBoolValue(const std::string& key) const {
    return GetIntValue(key) != 0;
}

namespace {

/// The status callback of F102proc and F103proc: the first value as a
/// number; a value that is no number leaves the status at -2 so the proc
/// fails instead of taking it for idle.
ReplyCallback StatusCallback(int& status) {
    return [&status](int, int, bool statusOk, Texts values) {
        // A reply that is not OK or has no values leaves the -1 that both procs start with.
        if (!statusOk || values.empty()) return;
        int number = 0;
        status = TokenNumber(values[0], 0, number) ? number : -2;
    };
}

}  // namespace

int F102proc::Execute(Texts&) {
    int status = -1;
    F102Cmd command(connection, {}, StatusCallback(status));
    const int r = command.Execute();
    if (r != 0) {
        Report(102, r);
        return kCommandFailed;
    }
    // Both -1 and -2 count as not idle, so a missing or unreadable status does not pass.
    if (status != 0) {
        Report(102, kNotIdle);
        return kNotIdle;
    }
    return kOk;
}

// F103Cmd gets these by position. The sixth is empty and the eighth fixed; the floats go as text
// with six decimals, 1.5 as 1.500000.
Texts F103proc::Parameters(const FileArguments& a) {
    return {std::to_string(a.a2),
            std::to_string(a.a1),
            std::to_string(a.a7),
            FixedText(a.resinAmount),
            FixedText(a.a5),
            std::string(),
            a.resinId,
            "01",
            a.a9,
            a.fileVersion,
            std::to_string(a.a8)};
}

int F103proc::Execute(Texts&) {
    int status = -1;
    F103Cmd command(connection, Parameters(arguments_), StatusCallback(status));
    const int r = command.Execute();
    if (r != 0) {
        Report(103, r);
        return kCommandFailed;
    }
    // Here -1, the value left when the callback stores nothing, counts as success, unlike in
    // F102proc. Otherwise the raw status is reported and its mapped code returned: 0 reports 0 and
    // returns 13, -2 returns 12.
    if (status == -1) return kOk;
    Report(103, status);
    switch (status) {
        case 0:
            return kAnnounceStatus0;
        case 1:
            return kAnnounceStatus1;
        case 2:
            return kAnnounceStatus2;
        case 3:
            return kAnnounceStatus3;
        default:
            return kAnnounceUnknown;
    }
}

namespace {

template <typename C>
int RunValueProc(IConnect* connection, const Texts& parameters, Texts& values, bool takeValues,
                 bool* flag, const ProcErrorCallback& report) {
    values.clear();
    ReplyCallback callback;
    if (takeValues) {
        callback = [&values, flag](int, int, bool statusOk, Texts replyValues) {
            if (flag) *flag = statusOk;
            if (statusOk) values = std::move(replyValues);
        };
    } else {
        callback = [](int, int, bool, Texts) {};
    }
    C command(connection, parameters, std::move(callback));
    const int r = command.Execute();
    // With a flag, a reply that is not OK or never came ends here without a report. Without one,
    // such a reply does not fail the proc as long as Execute gave 0.
    if (flag && !*flag) return kCommandFailed;
    if (r != 0) {
        if (report) report(C::kNumber, r);
        return kCommandFailed;
    }
    return kOk;
}

}  // namespace

int F140Proc::Execute(Texts& values) {
    return RunValueProc<F140Cmd>(connection, {}, values, true, nullptr, errorCallback);
}
int F141Proc::Execute(Texts& values) {
    return RunValueProc<F141Cmd>(connection, parameters, values, false, nullptr, errorCallback);
}
int F188Proc::Execute(Texts& values) {
    bool flag = false;
    return RunValueProc<F188Cmd>(connection, parameters, values, true, &flag, errorCallback);
}
int F189Proc::Execute(Texts& values) {
    return RunValueProc<F189Cmd>(connection, parameters, values, true, nullptr, errorCallback);
}

}  // namespace Jov::Connect
