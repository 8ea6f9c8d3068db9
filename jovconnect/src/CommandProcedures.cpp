#include "CommandProcedures.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace Jov::Connect {

using namespace Jov::Command;

template <typename Read>
int CommandProcedures::Run(int number, const Texts& parameters, Read&& read) {
    const int code = RunCommand(connection, number, parameters,
                                [&](const GeneralCommandProc& p, const Texts&, int r) {
                                    if (r == kOk) read(p);
                                });
    Report(number, code);
    return code;
}

namespace {
std::string U32(std::uint32_t n) {
    return std::to_string(n);
}
}  // namespace

// Wi-Fi access points.

int CommandProcedures::GetApCount() {
    int s = 0;
    int result = kOk;
    const int code =
        RunCommand(connection, 190, {"0"}, [&](const GeneralCommandProc& p, const Texts&, int r) {
            s = p.GetIntValue("S");
            result = r;
        });
    if (code == kOk) return s < 0 ? 0 : s;
    if (result == kOk) {
        // An OK reply whose count cannot be read.
        Report(190, code);
        return 0;
    }
    Report(190, s == 0 ? kApCountNone : s == 1 ? kApCountOne : kApCountOther);
    return 0;
}

Texts CommandProcedures::ListAps(int count) {
    Texts names;
    for (int i = 1; i <= count; ++i) {
        std::string name;
        if (RunCommand(connection, 190, {std::to_string(i)},
                       [&](const GeneralCommandProc& p, const Texts&, int) {
                           name = p.GetValue("SSID");
                       }) == kOk)
            names.push_back(std::move(name));
    }
    return names;
}

Texts CommandProcedures::GetApList() {
    return GetApList(kMaxApSearch, nullptr);
}

Texts CommandProcedures::GetApList(int limit, int* total) {
    const int count = GetApCount();
    if (total) *total = count;
    return ListAps(std::min(count, limit));
}

bool CommandProcedures::GetApAttribute(std::string ssid, std::string& c, std::string& s) {
    const int count = std::min(GetApCount(), kMaxApSearch);
    for (int i = 1; i <= count; ++i) {
        bool found = false;
        std::string ct, st;
        const int code = RunCommand(connection, 190, {std::to_string(i)},
                                    [&](const GeneralCommandProc& p, const Texts&, int r) {
                                        if (r != kOk || p.GetValue("SSID") != ssid) return;
                                        ct = p.GetValue("C");
                                        st = p.GetValue("S");
                                        found = true;
                                    });
        if (code == kOk && found) {
            c = std::move(ct);
            s = std::move(st);
            return true;
        }
    }
    return false;
}

namespace {
/// The code of a failed join or leave: 26 or 27 by "M" when the reply gave
/// exactly two values, else the proc's result.
int JoinCode(const GeneralCommandProc& p, const Texts& values, int r) {
    if (values.size() != 2) return r;
    const int m = p.GetIntValue("M");
    return (m == 1 || m == 2 || m == 3 || m == 5) ? kApNotFound : kApJoinFailed;
}
}  // namespace

bool CommandProcedures::ConnectAp(std::string ssid, std::string key) {
    std::string c;
    std::string s;
    if (!GetApAttribute(ssid, c, s)) {
        Report(190, kApNotFound);
        return false;
    }
    int code = kOk;
    RunCommand(connection, 191, {"1", c, s, ssid, key},
               [&](const GeneralCommandProc& p, const Texts& v, int r) {
                   if (r != kOk) code = JoinCode(p, v, r);
               });
    Report(191, code);
    return code == kOk;
}

bool CommandProcedures::DisconnectAp() {
    int code = kOk;
    RunCommand(connection, 191, {"2"}, [&](const GeneralCommandProc& p, const Texts& v, int r) {
        if (r != kOk) code = JoinCode(p, v, r);
    });
    Report(191, code);
    return code == kOk;
}

bool CommandProcedures::QueryWifiState() {
    const int r =
        RunCommand(connection, 192, {"0"}, [](const GeneralCommandProc&, const Texts&, int) {});
    Report(192, r);
    return r == kOk;
}

bool CommandProcedures::GetWifiConnectState() {
    int c = 0;
    const int code =
        RunCommand(connection, 192, {"1"}, [&](const GeneralCommandProc& p, const Texts&, int r) {
            if (r == kOk) c = p.GetIntValue("C");
        });
    return code == kOk && c == 1;
}

std::string CommandProcedures::GetWifiValue(std::string selector) {
    std::string value;
    RunCommand(connection, 192, {selector}, [&](const GeneralCommandProc& p, const Texts&, int r) {
        if (r != kOk) return;
        if (selector == "2") value = p.GetValue("SSID");
        if (selector == "3") value = p.GetValue("IP");
    });
    return value;
}

bool CommandProcedures::IsconnectedAp(std::string& ssid, std::string& ip) {
    if (!QueryWifiState() || !GetWifiConnectState()) return false;
    ssid = GetWifiValue("2");
    ip = GetWifiValue("3");
    return true;
}

// Printer queries: one command, values on success (into locals first, so a
// value that cannot be read leaves every output as it was), a report on
// failure.

void CommandProcedures::GetLedUseTime(std::string& out) {
    std::string v;
    if (Run(708, {}, [&](const GeneralCommandProc& p) { v = p.GetValue("V"); }) == kOk)
        out = std::move(v);
}

std::string CommandProcedures::GetLCMPanelVersion() {
    std::string v;
    Run(310, {}, [&](const GeneralCommandProc& p) { v = p.GetValue("V"); });
    return v;
}

std::string CommandProcedures::GetAndroidVersion() {
    std::string v;
    Run(504, {"0"}, [&](const GeneralCommandProc& p) { v = p.GetValue("V"); });
    return v;
}

std::string CommandProcedures::GetMacAddressLan() {
    std::string v;
    Run(366, {}, [&](const GeneralCommandProc& p) { v = p.GetValue("M"); });
    return v;
}

std::string CommandProcedures::GetMacAddressWifi() {
    std::string v;
    Run(550, {}, [&](const GeneralCommandProc& p) { v = p.GetValue("M"); });
    return v;
}

namespace {
template <std::size_t N>
void ReadTexts(const GeneralCommandProc& p, const char* const (&keys)[N], std::string* out) {
    for (std::size_t i = 0; i < N; ++i) out[i] = p.GetValue(keys[i]);
}
}  // namespace

void CommandProcedures::GetLSULaserPWMvalues(std::string* out) {
    static const char* const keys[] = {"P1", "P2", "P3", "P4", "P5"};
    Run(303, {}, [&](const GeneralCommandProc& p) { ReadTexts(p, keys, out); });
}

void CommandProcedures::GetLSUFlashParameter(std::string* out) {
    static const char* const keys[] = {"S", "C", "P", "L", "T", "W"};
    Run(327, {}, [&](const GeneralCommandProc& p) { ReadTexts(p, keys, out); });
}

void CommandProcedures::GetLSUFlashParameterAV150(std::string* out) {
    static const char* const keys[] = {"S",  "C1", "C2", "C3", "L1", "L2", "L3",
                                       "Z1", "Z2", "T1", "T2", "T3", "W",  "S"};
    Run(327, {}, [&](const GeneralCommandProc& p) { ReadTexts(p, keys, out); });
}

void CommandProcedures::GetPDSensorData(int index, std::string& setValue, std::string& power) {
    Run(186, {std::to_string(index)}, [&](const GeneralCommandProc& p) {
        setValue = p.GetValue("PDSetValue");
        power = p.GetValue("LaserPower");
    });
}

void CommandProcedures::GetCurrJobIndexAndTotalSize(int& index, int& totalSize) {
    int v[2] = {};
    if (Run(157, {"0"}, [&](const GeneralCommandProc& p) {
            v[0] = p.GetIntValue("M");
            v[1] = p.GetIntValue("T");
        }) != kOk)
        return;
    index = v[0];
    totalSize = v[1];
}

void CommandProcedures::GetJobCounter(int& w, int& x, int& y, int& z, int& k) {
    int v[5] = {};
    if (Run(169, {}, [&](const GeneralCommandProc& p) {
            const char* keys[] = {"W", "X", "Y", "Z", "K"};
            for (int i = 0; i < 5; ++i) v[i] = p.GetIntValue(keys[i]);
        }) != kOk)
        return;
    w = v[0];
    x = v[1];
    y = v[2];
    z = v[3];
    k = v[4];
}

void CommandProcedures::GetJobInfo1(int jobIndex, int& x, int& y, int& z, int& l, std::string& rt) {
    int v[4] = {};
    std::string text;
    if (Run(174, {std::to_string(jobIndex)}, [&](const GeneralCommandProc& p) {
            const char* keys[] = {"X", "Y", "Z", "L"};
            for (int i = 0; i < 4; ++i) v[i] = p.GetIntValue(keys[i]);
            text = p.GetValue("R");
        }) != kOk)
        return;
    x = v[0];
    y = v[1];
    z = v[2];
    l = v[3];
    rt = std::move(text);
}

void CommandProcedures::GetJobInfo2(int jobIndex, int& pp, int& t, int& k, int& q) {
    int v[4] = {};
    if (Run(175, {std::to_string(jobIndex)}, [&](const GeneralCommandProc& p) {
            const char* keys[] = {"P", "T", "K", "Q"};
            for (int i = 0; i < 4; ++i) v[i] = p.GetIntValue(keys[i]);
        }) != kOk)
        return;
    pp = v[0];
    t = v[1];
    k = v[2];
    q = v[3];
}

void CommandProcedures::GetJobInfo3(int jobIndex, float& e, int& rr, int& h, float& a) {
    float fe = 0, fa = 0;
    int ir = 0, ih = 0;
    if (Run(176, {std::to_string(jobIndex)}, [&](const GeneralCommandProc& p) {
            fe = p.GetFloatValue("E");
            ir = p.GetIntValue("R");
            ih = p.GetIntValue("H");
            fa = p.GetFloatValue("A");
        }) != kOk)
        return;
    e = fe;
    rr = ir;
    h = ih;
    a = fa;
}

bool CommandProcedures::GetJobInfo4(int jobIndex, int& v, std::string* out) {
    int value = 0;
    std::string info, packed;
    if (Run(177, {std::to_string(jobIndex)}, [&](const GeneralCommandProc& p) {
            value = p.GetIntValue("V");
            info = p.GetValue("I");
            packed = p.GetValue("=");
        }) != kOk)
        return false;
    v = value;
    out[0] = std::move(info);
    // Only a value of exactly seven characters is split; the five parts keep
    // what they held otherwise.
    if (packed.size() != 7) return false;
    out[1] = packed.substr(0, 2);
    out[2] = packed.substr(2, 2);
    out[3] = packed.substr(4, 1);
    out[4] = packed.substr(5, 1);
    out[5] = packed.substr(6, 1);
    return true;
}

int CommandProcedures::GetLastUpdatedIndex() {
    int index = 0;
    const int code = Run(170, {}, [&](const GeneralCommandProc& p) { index = p.GetIntValue("X"); });
    return code == kOk ? index : code;
}

void CommandProcedures::SetLastUpdatedIndex(int index) {
    Run(171, {std::to_string(index)}, [](const GeneralCommandProc&) {});
}

void CommandProcedures::GetTotalLayerAndTime(int& layers, int& time) {
    int l = 0, t = 0;
    if (Run(107, {}, [&](const GeneralCommandProc& p) {
            l = p.GetIntValue("L");
            t = p.GetIntValue("T");
        }) != kOk)
        return;
    layers = l;
    time = t;
    if (layers == 0 && time == 0) Report(107, kTotalsZero);
}

void CommandProcedures::SetFWUpdateFileInfoEngine(std::uint32_t size, std::string text) {
    Run(106, {U32(size), text}, [](const GeneralCommandProc&) {});
}

std::string CommandProcedures::StartFWUpdateFileInfoLCM(std::uint32_t size, std::string text) {
    std::string answer;
    Run(160, {U32(size), text}, [&](const GeneralCommandProc& p) { answer = p.GetValue("START"); });
    return answer;
}

std::string CommandProcedures::FinishFWUpdateFileInfoLCM() {
    std::string answer;
    Run(160, {}, [&](const GeneralCommandProc& p) { answer = p.GetValue("FINISH"); });
    return answer;
}

void CommandProcedures::SkipSLAWarmup() {
    Run(807, {}, [](const GeneralCommandProc&) {});
}

std::uint64_t CommandProcedures::QueryUInt64(int commandNumber) {
    std::uint64_t value = 0;
    bool readable = true;
    const int code = RunCommand(
        connection, commandNumber, {}, [&](const GeneralCommandProc& p, const Texts&, int r) {
            if (r != kOk) return;
            // An absent value is 0; one that is no unsigned
            // decimal (a sign, letters, too large) cannot be read.
            const std::string text = p.GetValue("S");
            if (text.empty()) return;
            errno = 0;
            char* end = nullptr;
            const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
            readable = text[0] >= '0' && text[0] <= '9' && errno != ERANGE;
            if (readable) value = n;
        });
    const int reported = code == kOk && !readable ? static_cast<int>(kCommandFailed) : code;
    Report(commandNumber, reported);
    return reported == kOk ? value : 0;
}

std::uint64_t CommandProcedures::QueryBufferSize(std::string modelId) {
    const bool newer =
        modelId == kModelIdAV120 || modelId == kModelIdAV150 || modelId == kModelIdVemmo;
    return QueryUInt64(newer ? 503 : 117);
}

int CommandProcedures::GetSensorStatusAV120(bool* flags) {
    static const char* const keys[] = {"C_T", "C_B", "ZLT", "ZLB",  "V_S", "L_S", "W_H",
                                       "Y_H", "Y_F", "C_P", "C_LI", "P_S", "T_T"};
    bool read[13] = {};
    const int code = Run(301, {}, [&](const GeneralCommandProc& p) {
        for (int i = 0; i < 13; ++i) read[i] = p.GetBoolValue(keys[i]);
    });
    if (code == kOk) std::copy(read, read + 13, flags);
    return code;
}

int CommandProcedures::GetTankType() {
    int type = 0;
    int result = kOk;
    const int code =
        RunCommand(connection, 301, {}, [&](const GeneralCommandProc& p, const Texts&, int r) {
            result = r;
            if (r != kOk || !p.GetBoolValue("V_S")) return;
            type = p.GetBoolValue("T_T") ? 1 : 2;
        });
    // A printer that does not answer is not reported; an answer whose flags
    // cannot be read is.
    if (result == kOk && code != kOk) {
        Report(301, code);
        return 0;
    }
    return code == kOk ? type : 0;
}

bool CommandProcedures::GetRepositionProcessing() {
    int r = 0;
    return Run(515, {}, [&](const GeneralCommandProc& p) { r = p.GetIntValue("R"); }) == kOk &&
           r == 1;
}

bool CommandProcedures::IsOpenModeSupported() {
    int s = 0;
    return Run(335, {}, [&](const GeneralCommandProc& p) { s = p.GetIntValue("S"); }) == kOk &&
           s == 1;
}

}  // namespace Jov::Connect
