/*
 * Drives the printer command classes over a connection the caller supplies. RunCommand takes a
 * number from one range, the factory's commands followed by kOwnUsers, and runs the chosen command
 * twice, first directly and then through GeneralCommandProc. Procedures returns a list of closures
 * built mainly by RunProc and RunProcedure; each makes its proc or CommandProcedures anew for the
 * connection it is given. Values read back are mostly dropped, as the point is to run the parsing;
 * the explicit checks are the aborts in RunCommand.
 */
#pragma once
// What the printer-reply target runs, shared with the seed writer, which
// records the printer simulator's replies to the same exchanges: every
// command number (the factory's and those only their own users build) and
// every procedure, each against one connection.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandProcedures.h"
#include "CommandProcs.h"
#include "Commands.h"
#include "IConnect.h"

namespace jov::fuzz {

using namespace Jov::Command;
using namespace Jov::Connect;

// The commands that only their own users build.
template <typename C>
inline std::unique_ptr<CommandBase> Make(IConnect* connection, const Texts& parameters) {
    // Returning the base pointer gives every instantiation the same signature, which lets them
    // share the Maker table below.
    return std::make_unique<C>(connection, parameters);
}
using Maker = std::unique_ptr<CommandBase> (*)(IConnect*, const Texts&);
// RunCommand indexes this table by position after the factory's numbers, so adding, removing or
// moving an entry changes which command a given input selects.
inline const Maker kOwnUsers[] = {
    &Make<F140Cmd>, &Make<F141Cmd>, &Make<F353Cmd>, &Make<F355Cmd>, &Make<F356Cmd>, &Make<F367Cmd>,
    &Make<F369Cmd>, &Make<F370Cmd>, &Make<F500Cmd>, &Make<F501Cmd>, &Make<F508Cmd>,
};

/// The number of commands RunCommand picks from.
inline std::size_t CommandCount() {
    // Never zero, since kOwnUsers alone has 11 entries, so RunCommand can always take a remainder
    // by it.
    return FactoryNumbers().size() + std::size(kOwnUsers);
}

/// Runs command which (modulo CommandCount) with parameterCount (modulo 12)
/// request parameters: its exchange, its values, then once more through the
/// general proc with every value read by key.
inline void RunCommand(IConnect& connection, unsigned which, unsigned parameterCount) {
    const std::vector<int>& numbers = FactoryNumbers();
    // One range covers both sources. If the factory had 40 numbers, the count would be 51: which =
    // 96 becomes 45, past the factory's part, and 45 - 40 = 5 selects F367Cmd from kOwnUsers.
    which %= CommandCount();
    // Gives 0 to 11 parameters, each the text "1"; a parameterCount of 14 gives two.
    const Texts parameters(parameterCount % 12, "1");
    std::unique_ptr<CommandBase> command =
        which < numbers.size() ? CreateCommand(&connection, numbers[which], parameters)
                               : kOwnUsers[which - numbers.size()](&connection, parameters);
    // A number that FactoryNumbers lists must be one CreateCommand can build, so a null command
    // here means the two disagree.
    if (!command) std::abort();
    std::size_t values = 0;
    // The callback holds values by reference and is not removed before the second run through
    // proc, so values has to stay in scope until then.
    command->replyCallback = [&values](int, int, bool, Texts texts) { values = texts.size(); };
    const int result = command->Execute();
    // Whatever the printer sent, even nothing, Execute must end in one of these three results.
    if (result != kReplyOwn && result != kReplyMissing && result != kReplyForeign) std::abort();
    (void)command->GetValues();
    (void)command->GetKeys();
    (void)command->ParseValueMap();
    // The unique_ptr keeps ownership and proc gets a plain pointer. As command is declared first,
    // it is destroyed after proc.
    GeneralCommandProc proc(&connection, command.get(), [](int, int) {});
    Texts texts;
    proc.Execute(texts);
    // Each key is read as int, float and bool whatever its text looks like, so the conversions
    // also meet text that does not fit the type.
    for (const auto& [key, value] : command->results) {
        (void)proc.GetIntValue(key);
        (void)proc.GetFloatValue(key);
        (void)proc.GetBoolValue(key);
        (void)value;
    }
}

using Procedure = std::function<void(IConnect&)>;

// Fits procs whose constructor takes just a connection and a progress callback; one that needs
// more arguments, such as F103proc, is built by hand in the list.
template <typename Proc>
inline Procedure RunProc() {
    // The proc is a local of the closure, so its state ends with each call and one run cannot
    // affect the next through it.
    return [](IConnect& connection) {
        Proc proc(&connection, [](int, int) {});
        Texts values;
        proc.Execute(values);
    };
}

template <typename Call>
inline Procedure RunProcedure(Call call) {
    // Copies call into the closure, because the closure is stored in the list and outlives this
    // function's parameter.
    return [call](IConnect& connection) {
        CommandProcedures procedures(&connection, [](int, int) {});
        call(procedures);
    };
}

/// Every procedure, each with fixed arguments.
inline const std::vector<Procedure>& Procedures() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The fuzz target picks an entry by position, modulo the size, so inserting or reordering
    // entries makes existing inputs run other procedures.
    static const std::vector<Procedure> list = {
        RunProc<F102proc>(),
        [](IConnect& connection) {
            // Sets two of the fields by name and leaves the others as FileArguments constructs
            // them.
            FileArguments arguments;
            arguments.resinId = "R1";
            arguments.a9 = "1.0";
            F103proc proc(
                &connection, [](int, int) {}, arguments);
            Texts values;
            proc.Execute(values);
        },
        RunProc<F140Proc>(),
        RunProc<F141Proc>(),
        RunProc<F188Proc>(),
        RunProc<F189Proc>(),
        RunProcedure([](CommandProcedures& p) { p.GetApCount(); }),
        RunProcedure([](CommandProcedures& p) { p.ListAps(3); }),
        RunProcedure([](CommandProcedures& p) { p.GetApList(); }),
        RunProcedure([](CommandProcedures& p) {
            // The output strings live only for this call; what matters is that filling them from
            // any reply works, not what they hold.
            std::string c, s;
            p.GetApAttribute("Lab Net", c, s);
        }),
        RunProcedure([](CommandProcedures& p) { p.ConnectAp("Lab Net", "secret"); }),
        RunProcedure([](CommandProcedures& p) { p.DisconnectAp(); }),
        RunProcedure([](CommandProcedures& p) { p.QueryWifiState(); }),
        RunProcedure([](CommandProcedures& p) { p.GetWifiConnectState(); }),
        RunProcedure([](CommandProcedures& p) { p.GetWifiValue("S"); }),
        RunProcedure([](CommandProcedures& p) {
            std::string ssid, ip;
            p.IsconnectedAp(ssid, ip);
        }),
        RunProcedure([](CommandProcedures& p) {
            std::string out;
            p.GetLedUseTime(out);
        }),
        RunProcedure([](CommandProcedures& p) { p.GetLCMPanelVersion(); }),
        RunProcedure([](CommandProcedures& p) { p.GetAndroidVersion(); }),
        RunProcedure([](CommandProcedures& p) { p.GetMacAddressLan(); }),
        RunProcedure([](CommandProcedures& p) { p.GetMacAddressWifi(); }),
        RunProcedure([](CommandProcedures& p) {
            std::string out[5];
            p.GetLSULaserPWMvalues(out);
        }),
        RunProcedure([](CommandProcedures& p) {
            std::string out[6];
            p.GetLSUFlashParameter(out);
        }),
        RunProcedure([](CommandProcedures& p) {
            std::string out[14];
            p.GetLSUFlashParameterAV150(out);
        }),
        RunProcedure([](CommandProcedures& p) {
            std::string set, power;
            p.GetPDSensorData(1, set, power);
        }),
        RunProcedure([](CommandProcedures& p) {
            int index = 0, total = 0;
            p.GetCurrJobIndexAndTotalSize(index, total);
        }),
        RunProcedure([](CommandProcedures& p) {
            int w = 0, x = 0, y = 0, z = 0, k = 0;
            p.GetJobCounter(w, x, y, z, k);
        }),
        RunProcedure([](CommandProcedures& p) {
            int x = 0, y = 0, z = 0, l = 0;
            std::string r;
            p.GetJobInfo1(1, x, y, z, l, r);
        }),
        RunProcedure([](CommandProcedures& p) {
            int a = 0, b = 0, c = 0, d = 0;
            p.GetJobInfo2(1, a, b, c, d);
        }),
        RunProcedure([](CommandProcedures& p) {
            float e = 0, a = 0;
            int r = 0, h = 0;
            p.GetJobInfo3(1, e, r, h, a);
        }),
        RunProcedure([](CommandProcedures& p) {
            int v = 0;
            std::string out[6];
            p.GetJobInfo4(1, v, out);
        }),
        RunProcedure([](CommandProcedures& p) { p.GetLastUpdatedIndex(); }),
        RunProcedure([](CommandProcedures& p) { p.SetLastUpdatedIndex(2); }),
        RunProcedure([](CommandProcedures& p) {
            int layers = 0, time = 0;
            p.GetTotalLayerAndTime(layers, time);
        }),
        RunProcedure([](CommandProcedures& p) { p.SetFWUpdateFileInfoEngine(1024, "fw"); }),
        RunProcedure([](CommandProcedures& p) { p.StartFWUpdateFileInfoLCM(1024, "fw"); }),
        RunProcedure([](CommandProcedures& p) { p.FinishFWUpdateFileInfoLCM(); }),
        RunProcedure([](CommandProcedures& p) { p.SkipSLAWarmup(); }),
        RunProcedure([](CommandProcedures& p) { p.QueryUInt64(117); }),
        RunProcedure([](CommandProcedures& p) { p.QueryUInt64(503); }),
        RunProcedure([](CommandProcedures& p) { p.QueryBufferSize(kModelIdAV120); }),
        RunProcedure([](CommandProcedures& p) { p.QueryBufferSize("MZPRQMT13KVL00001"); }),
        RunProcedure([](CommandProcedures& p) {
            // The empty braces start all 13 flags at false, so the array has defined contents even
            // when the reply sets none of them.
            bool flags[13] = {};
            p.GetSensorStatusAV120(flags);
        }),
        RunProcedure([](CommandProcedures& p) { p.GetTankType(); }),
        RunProcedure([](CommandProcedures& p) { p.GetRepositionProcessing(); }),
        RunProcedure([](CommandProcedures& p) { p.IsOpenModeSupported(); }),
    };
    return list;
}

}  // namespace jov::fuzz
