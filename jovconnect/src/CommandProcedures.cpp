/*
 * Runs printer commands by number and copies named reply values into results or caller variables.
 * The operations go through RunCommand, which builds the command with CreateCommand, executes it
 * in a GeneralCommandProc and then calls the reader it was given. The reader decides what to store
 * and what to report, and it stores reply values only when the result is 0. Joining an access
 * point builds on the search, since it needs values found there. Between calls the class keeps
 * nothing but the connection and the error callback.
 */
#include "CommandProcedures.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace Jov::Connect {

using namespace Jov::Command;

// The reader runs before this returns, which is why the callers' lambdas can capture their locals
// by reference. It is not called when the factory has no such number, so outputs then keep their
// earlier content. report governs only that case; after a run, reporting is left to the reader.
template <typename Read>
int CommandProcedures::RunCommand(int number, const Texts& parameters, Read&& read, bool report) {
    std::unique_ptr<CommandBase> command = CreateCommand(connection, number, parameters);
    if (!command) {
        if (report) Report(number, kCommandFailed);
        return kCommandFailed;
    }
    auto proc =
        std::make_unique<GeneralCommandProc>(connection, command.get(), ProcErrorCallback());
    Texts values;
    const int result = proc->Execute(values);
    read(*proc, values, result);
    // The proc works on a raw pointer to the command, so it must go before the command does.
    proc.reset();
    return result;
}

namespace {
std::string U32(std::uint32_t n) {
    return std::to_string(n);
}
}  // namespace

// Wi-Fi access points.

int CommandProcedures::GetApCount() {
    // Parameter "0" asks for the number of access points; the entries themselves are asked for
    // from 1 on. A negative S counts as 0.
    int count = 0;
    RunCommand(190, {"0"}, [&](GeneralCommandProc& p, const Texts&, int r) {
        // S is read before the result is checked because a failed reply uses it too: there 0, 1 or
        // another value selects the reported code.
        const int s = p.GetIntValue("S");
        if (r == 0) {
            count = s < 0 ? 0 : s;
            return;
        }
        Report(190, s == 0 ? kApCountNone : s == 1 ? kApCountOne : kApCountOther);
    });
    return count;
}

// Sends one command per entry. An entry whose command fails is skipped, so the list can be shorter
// than count, and a count of 0 or less gives an empty list.
Texts CommandProcedures::ListAps(int count) {
    Texts names;
    for (int i = 1; i <= count; ++i) {
        RunCommand(190, {std::to_string(i)}, [&](GeneralCommandProc& p, const Texts&, int r) {
            if (r == 0) names.push_back(p.GetValue("SSID"));
        });
    }
    return names;
}

Texts CommandProcedures::GetApList() {
    // The count comes from the printer, so the cap bounds the number of commands: a count of 100
    // leads to 64 queries.
    return ListAps(std::min(GetApCount(), kMaxApSearch));
}

// Asks for the entries one by one and stops at the first whose SSID matches exactly, sparing the
// remaining commands. c and s are left alone when nothing matches.
bool CommandProcedures::GetApAttribute(std::string ssid, std::string& c, std::string& s) {
    const int count = std::min(GetApCount(), kMaxApSearch);
    for (int i = 1; i <= count; ++i) {
        bool found = false;
        RunCommand(190, {std::to_string(i)}, [&](GeneralCommandProc& p, const Texts&, int r) {
            if (r == 0 && p.GetValue("SSID") == ssid) {
                c = p.GetValue("C");
                s = p.GetValue("S");
                found = true;
            }
        });
        if (found) return true;
    }
    return false;
}

namespace {
// Only a reply with exactly two values has its M examined; otherwise the result code passes
// through. M of 1, 2, 3 or 5 gives kApNotFound, and another value such as 4 gives kApJoinFailed.
int JoinCode(GeneralCommandProc& p, const Texts& values, int r) {
    if (values.size() != 2) return r;
    const int m = p.GetIntValue("M");
    return (m == 1 || m == 2 || m == 3 || m == 5) ? kApNotFound : kApJoinFailed;
}
}  // namespace

bool CommandProcedures::ConnectAp(std::string ssid, std::string key) {
    std::string c;
    std::string s;
    // The join request must carry the C and S values of the network's entry, so the search comes
    // first. Its failure is reported under 190, the search command, and 191 is then not sent.
    if (!GetApAttribute(ssid, c, s)) {
        Report(190, kApNotFound);
        return false;
    }
    bool ok = false;
    RunCommand(191, {"1", c, s, ssid, key}, [&](GeneralCommandProc& p, const Texts& v, int r) {
        if (r == 0) {
            ok = true;
            return;
        }
        Report(191, JoinCode(p, v, r));
    });
    return ok;
}

// Uses the same command as ConnectAp with the single parameter "2", and failures go through the
// same JoinCode mapping.
bool CommandProcedures::DisconnectAp() {
    bool ok = false;
    RunCommand(191, {"2"}, [&](GeneralCommandProc& p, const Texts& v, int r) {
        if (r == 0) {
            ok = true;
            return;
        }
        Report(191, JoinCode(p, v, r));
    });
    return ok;
}

bool CommandProcedures::QueryWifiState() {
    const int r = RunCommand(192, {"0"}, [](GeneralCommandProc&, const Texts&, int) {});
    // Passing the result on without a test is fine because Report ignores code 0.
    Report(192, r);
    return r == 0;
}

// A failed command is not reported and reads as not connected; only C equal to 1 counts as
// connected.
bool CommandProcedures::GetWifiConnectState() {
    bool connected = false;
    RunCommand(192, {"1"}, [&](GeneralCommandProc& p, const Texts&, int r) {
        connected = r == 0 && p.GetIntValue("C") == 1;
    });
    return connected;
}

// The selector is both the command's parameter and the choice of key: "2" reads SSID and "3" reads
// IP. Another selector, or a failure, gives an empty string, and nothing is reported.
std::string CommandProcedures::GetWifiValue(std::string selector) {
    std::string value;
    RunCommand(192, {selector}, [&](GeneralCommandProc& p, const Texts&, int r) {
        if (r != 0) return;
        if (selector == "2") value = p.GetValue("SSID");
        if (selector == "3") value = p.GetValue("IP");
    });
    return value;
}

bool CommandProcedures::IsconnectedAp(std::string& ssid, std::string& ip) {
    // The short circuit skips the second query when the first fails. ssid and ip are written only
    // once the printer says it is connected, so on false they keep the caller's content.
    if (!QueryWifiState() || !GetWifiConnectState()) return false;
    ssid = GetWifiValue("2");
    ip = GetWifiValue("3");
    return true;
}

// Printer queries: one command, values on success, a report on failure.

#define JOV_READ [&](GeneralCommandProc & p, const Texts&, int r)

// The pattern of the queries below: values are taken at result 0, and Report runs either way since
// it drops code 0. After a failure out keeps what the caller had in it.
void CommandProcedures::GetLedUseTime(std::string& out) {
    RunCommand(
        708, {}, JOV_READ {
            if (r == 0) out = p.GetValue("V");
            Report(708, r);
        });
}

// Returns an empty string on failure, unlike the queries with output parameters, which leave the
// caller's value in place.
std::string CommandProcedures::GetLCMPanelVersion() {
    std::string v;
    RunCommand(
        310, {}, JOV_READ {
            if (r == 0) v = p.GetValue("V");
            Report(310, r);
        });
    return v;
}
std::string CommandProcedures::GetAndroidVersion() {
    std::string v;
    RunCommand(
        504, {"0"}, JOV_READ {
            if (r == 0) v = p.GetValue("V");
            Report(504, r);
        });
    return v;
}
std::string CommandProcedures::GetMacAddressLan() {
    std::string v;
    RunCommand(
        366, {}, JOV_READ {
            if (r == 0) v = p.GetValue("M");
            Report(366, r);
        });
    return v;
}
std::string CommandProcedures::GetMacAddressWifi() {
    std::string v;
    RunCommand(
        550, {}, JOV_READ {
            if (r == 0) v = p.GetValue("M");
            Report(550, r);
        });
    return v;
}

// out must point to at least five strings; P1 goes to out[0] and P5 to out[4]. None is touched on
// failure.
void CommandProcedures::GetLSULaserPWMvalues(std::string* out) {
    RunCommand(
        303, {}, JOV_READ {
            if (r == 0) {
                const char* keys[] = {"P1", "P2", "P3", "P4", "P5"};
                for (int i = 0; i < 5; ++i) out[i] = p.GetValue(keys[i]);
            }
            Report(303, r);
        });
}

// Fills six strings by position, so the order of the keys is what the caller relies on.
void CommandProcedures::GetLSUFlashParameter(std::string* out) {
    RunCommand(
        327, {}, JOV_READ {
            if (r == 0) {
                const char* keys[] = {"S", "C", "P", "L", "T", "W"};
                for (int i = 0; i < 6; ++i) out[i] = p.GetValue(keys[i]);
            }
            Report(327, r);
        });
}

// Sends the same command 327 as GetLSUFlashParameter but reads another set of keys, so out needs
// fourteen strings here.
void CommandProcedures::GetLSUFlashParameterAV150(std::string* out) {
    RunCommand(
        327, {}, JOV_READ {
            if (r == 0) {
                const char* keys[] = {"S",  "C1", "C2", "C3", "L1", "L2", "L3",
                                      "Z1", "Z2", "T1", "T2", "T3", "W",  "S"};
                for (int i = 0; i < 14; ++i) out[i] = p.GetValue(keys[i]);
            }
            Report(327, r);
        });
}

void CommandProcedures::GetPDSensorData(int index, std::string& setValue, std::string& power) {
    RunCommand(
        186, {std::to_string(index)}, JOV_READ {
            if (r == 0) {
                setValue = p.GetValue("PDSetValue");
                power = p.GetValue("LaserPower");
            }
            Report(186, r);
        });
}

// Both numbers keep the caller's values when the command fails, so set them beforehand if a
// failure must be recognisable.
void CommandProcedures::GetCurrJobIndexAndTotalSize(int& index, int& totalSize) {
    RunCommand(
        157, {"0"}, JOV_READ {
            if (r == 0) {
                index = p.GetIntValue("M");
                totalSize = p.GetIntValue("T");
            }
            Report(157, r);
        });
}

void CommandProcedures::GetJobCounter(int& w, int& x, int& y, int& z, int& k) {
    RunCommand(
        169, {}, JOV_READ {
            if (r == 0) {
                w = p.GetIntValue("W");
                x = p.GetIntValue("X");
                y = p.GetIntValue("Y");
                z = p.GetIntValue("Z");
                k = p.GetIntValue("K");
            }
            Report(169, r);
        });
}

void CommandProcedures::GetJobInfo1(int jobIndex, int& x, int& y, int& z, int& l, std::string& rt) {
    RunCommand(
        174, {std::to_string(jobIndex)}, JOV_READ {
            if (r == 0) {
                x = p.GetIntValue("X");
                y = p.GetIntValue("Y");
                z = p.GetIntValue("Z");
                l = p.GetIntValue("L");
                rt = p.GetValue("R");
            }
            Report(174, r);
        });
}

void CommandProcedures::GetJobInfo2(int jobIndex, int& pp, int& t, int& k, int& q) {
    RunCommand(
        175, {std::to_string(jobIndex)}, JOV_READ {
            if (r == 0) {
                pp = p.GetIntValue("P");
                t = p.GetIntValue("T");
                k = p.GetIntValue("K");
                q = p.GetIntValue("Q");
            }
            Report(175, r);
        });
}

// E and A are read as fractions, R and H as whole numbers; the four stay unchanged on failure.
void CommandProcedures::GetJobInfo3(int jobIndex, float& e, int& rr, int& h, float& a) {
    RunCommand(
        176, {std::to_string(jobIndex)}, JOV_READ {
            if (r == 0) {
                e = p.GetFloatValue("E");
                rr = p.GetIntValue("R");
                h = p.GetIntValue("H");
                a = p.GetFloatValue("A");
            }
            Report(176, r);
        });
}

void CommandProcedures::GetJobInfo4(int jobIndex, int& v, std::string* out) {
    RunCommand(
        177, {std::to_string(jobIndex)}, JOV_READ {
            if (r == 0) {
                v = p.GetIntValue("V");
                out[0] = p.GetValue("I");
                const std::string packed = p.GetValue("=");
                // The fixed cut needs exactly seven characters: "1234567" becomes "12", "34", "5",
                // "6" and "7". With another length out[1] to out[5] keep their earlier content.
                if (packed.size() == 7) {
                    out[1] = packed.substr(0, 2);
                    out[2] = packed.substr(2, 2);
                    out[3] = packed.substr(4, 1);
                    out[4] = packed.substr(5, 1);
                    out[5] = packed.substr(6, 1);
                }
            }
            Report(177, r);
        });
}

int CommandProcedures::GetLastUpdatedIndex() {
    int index = 0;
    const int result = RunCommand(
        170, {}, JOV_READ {
            if (r == 0) index = p.GetIntValue("X");
            Report(170, r);
        });
    // The caller gets the index on success and the result code on failure; the failure is also
    // reported through the callback.
    return result == 0 ? index : result;
}

void CommandProcedures::SetLastUpdatedIndex(int index) {
    RunCommand(
        171, {std::to_string(index)}, JOV_READ {
            (void)p;
            Report(171, r);
        });
}

void CommandProcedures::GetTotalLayerAndTime(int& layers, int& time) {
    RunCommand(
        107, {}, JOV_READ {
            if (r == 0) {
                layers = p.GetIntValue("L");
                time = p.GetIntValue("T");
                // Two zero totals are reported although the command succeeded, and the zeros are
                // still handed over. The Report that follows has code 0 here, so the callback is
                // called once.
                if (layers == 0 && time == 0) Report(107, kTotalsZero);
            }
            Report(107, r);
        });
}

void CommandProcedures::SetFWUpdateFileInfoEngine(std::uint32_t size, std::string text) {
    RunCommand(
        106, {U32(size), text}, JOV_READ {
            (void)p;
            Report(106, r);
        });
}

// Command 160 serves both ends of the update: with size and text the answer is under START,
// without parameters, as in FinishFWUpdateFileInfoLCM, under FINISH.
std::string CommandProcedures::StartFWUpdateFileInfoLCM(std::uint32_t size, std::string text) {
    std::string answer;
    RunCommand(
        160, {U32(size), text}, JOV_READ {
            if (r == 0) answer = p.GetValue("START");
            Report(160, r);
        });
    return answer;
}

std::string CommandProcedures::FinishFWUpdateFileInfoLCM() {
    std::string answer;
    RunCommand(
        160, {}, JOV_READ {
            if (r == 0) answer = p.GetValue("FINISH");
            Report(160, r);
        });
    return answer;
}

void CommandProcedures::SkipSLAWarmup() {
    RunCommand(
        807, {}, JOV_READ {
            (void)p;
            Report(807, r);
        });
}

// Reads S as text because the value may need the full 64 bits. A failed command gives 0 as well,
// and is reported under the number that was passed in.
std::uint64_t CommandProcedures::QueryUInt64(int commandNumber) {
    std::uint64_t value = 0;
    RunCommand(
        commandNumber, {}, JOV_READ {
            if (r == 0) {
                // A value that is no unsigned decimal (a sign, letters, too large)
                // counts as 0: no credit.
                const std::string text = p.GetValue("S");
                // strtoull would accept a minus sign and wrap the number round, turning "-1" into
                // the largest value, so the first character must be a digit.
                if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
                    errno = 0;
                    char* end = nullptr;
                    const unsigned long long n = std::strtoull(text.c_str(), &end, 10);
                    // On overflow strtoull returns its maximum and sets ERANGE; the check keeps
                    // value at 0 instead.
                    if (errno != ERANGE) value = n;
                }
            }
            Report(commandNumber, r);
        });
    return value;
}

// Both commands deliver the size under S, so only the number differs. An identifier other than the
// three listed, an empty one included, is asked with 117.
std::uint64_t CommandProcedures::QueryBufferSize(std::string modelId) {
    const bool newer =
        modelId == kModelIdAV120 || modelId == kModelIdAV150 || modelId == kModelIdVemmo;
    return QueryUInt64(newer ? 503 : 117);
}

// flags must have room for thirteen entries, filled in the order of the keys. They are valid only
// when the return value is 0.
int CommandProcedures::GetSensorStatusAV120(bool* flags) {
    return RunCommand(
        301, {}, JOV_READ {
            if (r == 0) {
                const char* keys[] = {"C_T", "C_B", "ZLT", "ZLB",  "V_S", "L_S", "W_H",
                                      "Y_H", "Y_F", "C_P", "C_LI", "P_S", "T_T"};
                for (int i = 0; i < 13; ++i) flags[i] = p.GetBoolValue(keys[i]);
            }
            Report(301, r);
        });
}

// Gives 0 when the command fails or V_S is off, since T_T is looked at only with V_S on. Then T_T
// on gives 1 and off gives 2. The reader reports nothing and the last argument silences RunCommand
// too, so failures stay quiet.
int CommandProcedures::GetTankType() {
    int type = 0;
    RunCommand(
        301, {},
        JOV_READ {
            if (r != 0 || !p.GetBoolValue("V_S")) return;
            type = p.GetBoolValue("T_T") ? 1 : 2;
        },
        false);
    return type;
}

// Only R equal to 1 counts as on. A failure also gives false, but unlike a plain false it reaches
// the callback.
bool CommandProcedures::GetRepositionProcessing() {
    bool on = false;
    RunCommand(
        515, {}, JOV_READ {
            if (r == 0) on = p.GetIntValue("R") == 1;
            Report(515, r);
        });
    return on;
}

// Support is assumed only when S is exactly 1, so a failed query reads as unsupported and is
// reported.
bool CommandProcedures::IsOpenModeSupported() {
    bool on = false;
    RunCommand(
        335, {}, JOV_READ {
            if (r == 0) on = p.GetIntValue("S") == 1;
            Report(335, r);
        });
    return on;
}

#undef JOV_READ

}  // namespace Jov::Connect
