// Request lines, reply parsing, the retry rule and the factory.
#include <gtest/gtest.h>

#include "Commands.h"
#include "ScriptedConnection.h"
#include "platform/DebugOutput.h"

using namespace Jov::Command;
using jovconnect_test::ScriptedConnection;

namespace {

// Drives the command classes without a socket: the exact request text each one builds, what it
// keeps of a reply, and when it tries again. Build and Exchange make a command through the factory
// first and by class name for the numbers the factory leaves out. The two parameterised suites run
// tables of RequestCase and ReplyCase rows through these helpers, while ScriptedConnection hands
// out queued replies and records what was sent, read and paused. A class the factory does not
// build needs an entry in Build before a row can name it.
struct RequestCase {
    int number;
    Texts parameters;
    std::string line;  // without CR LF; "" for the empty request
};

// Asks the factory first, so the switch sees only numbers it answered with null; a number in
// neither gives null, which callers check or avoid. The default null connection is enough for the
// request tests, which call BuildRequest and nothing that talks to a printer.
std::unique_ptr<CommandBase> Build(int number, const Texts& parameters,
                                   IConnect* connection = nullptr) {
    if (auto c = CreateCommand(connection, number, parameters)) return c;
    // The classes the factory leaves to their users.
    switch (number) {
        case 140:
            return std::make_unique<F140Cmd>(connection, parameters);
        case 141:
            return std::make_unique<F141Cmd>(connection, parameters);
        case 353:
            return std::make_unique<F353Cmd>(connection, parameters);
        case 355:
            return std::make_unique<F355Cmd>(connection, parameters);
        case 356:
            return std::make_unique<F356Cmd>(connection, parameters);
        case 367:
            return std::make_unique<F367Cmd>(connection, parameters);
        case 369:
            return std::make_unique<F369Cmd>(connection, parameters);
        case 370:
            return std::make_unique<F370Cmd>(connection, parameters);
        case 500:
            return std::make_unique<F500Cmd>(connection, parameters);
        case 501:
            return std::make_unique<F501Cmd>(connection, parameters);
        case 508:
            return std::make_unique<F508Cmd>(connection, parameters);
    }
    return nullptr;
}

class RequestLine : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestLine, IsBuiltFromTheParameters) {
    const RequestCase& c = GetParam();
    auto command = Build(c.number, c.parameters);
    ASSERT_NE(command, nullptr);
    // An empty expected line stands for a refused request, which has no CR LF either. For all
    // other rows the line end is added here, so the table holds the bare text.
    EXPECT_EQ(command->BuildRequest(), c.line.empty() ? std::string() : c.line + "\r\n");
}

// A full set of parameters for F103. The sixth is empty on purpose: its letter C still has to
// appear alone, as in "V5.000000 C E7". "01" shows that a parameter travels as text and keeps its
// leading zero.
const Texts k11 = {"1", "2", "3", "4.000000", "5.000000", "", "7", "01", "9", "10", "11"};
// Takes the list by value, so k11 itself stays at eleven entries for the other rows. F103 ignores
// the twelfth entry, while F500 needs it as the N field.
Texts Plus(Texts t, std::string s) {
    t.push_back(std::move(s));
    return t;
}

// What a wrong number of parameters does differs by class: F109 with nine falls back to the bare
// "F109", but F103 with ten gives the empty request. A default line takes exactly one parameter as
// S, so two give just "F192". F191 compares its first parameter as text: "01" is refused where "1"
// is taken. A line break in a parameter empties the request, since it would start a second request
// line.
INSTANTIATE_TEST_SUITE_P(
    EveryBuilder, RequestLine,
    ::testing::Values(
        // The default line.
        RequestCase{192, {"0"}, "F192 S0"}, RequestCase{192, {""}, "F192 S"},
        RequestCase{192, {"a", "b"}, "F192"}, RequestCase{192, {"a\nb"}, ""},
        RequestCase{101, {}, "F101"}, RequestCase{189, {"+5"}, "F189 S+5"},
        RequestCase{102, {"x\r"}, ""},
        // Own lines.
        RequestCase{103, k11, "F103 S1 L2 T3 R4.000000 V5.000000 C E7 H01 Y9 U10 P11"},
        RequestCase{103, Plus(k11, "12"), "F103 S1 L2 T3 R4.000000 V5.000000 C E7 H01 Y9 U10 P11"},
        RequestCase{103, Texts(10, "1"), ""}, RequestCase{104, {"2"}, "F104 S2"},
        RequestCase{104, {}, ""}, RequestCase{104, {"2", "3"}, ""},
        RequestCase{106, {"4294967295", "abc"}, "F106 S4294967295 Cabc"},
        RequestCase{106, {"1"}, ""}, RequestCase{108, {"7"}, "F108"},
        RequestCase{108, {"1", "2"}, "F108 S1 R2"},
        RequestCase{109,
                    {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
                    "F109 X1 Y2 Z3 L4 T5 W6 E7 R8 Q9 P10"},
        RequestCase{109, Texts(9, "1"), "F109"}, RequestCase{109, Texts(11, "1"), "F109"},
        RequestCase{111, {"4"}, "F111 S4"}, RequestCase{169, {}, "F169"},
        RequestCase{171, {"12"}, "F171 S12"}, RequestCase{171, {"1", "2"}, "F171"},
        RequestCase{332, {"a", "b", "c"}, "F332 Sa Vb Cc"},
        RequestCase{159, {"a", "b", "c"}, "F159 Sa Vb Cc"}, RequestCase{159, {"a"}, "F159"},
        RequestCase{160, {"21504", "123"}, "F160 S21504 C123"}, RequestCase{160, {}, ""},
        RequestCase{166, {"5"}, "F166 V5"}, RequestCase{166, {}, "F166"},
        RequestCase{186, {"3"}, "F186 L3"}, RequestCase{186, {"-1"}, "F186 L-1"},
        RequestCase{191, {"2"}, "F191 S2"}, RequestCase{191, {"1"}, ""},
        RequestCase{191, {"2", "a", "b", "c", "d"}, ""}, RequestCase{191, {"1", "a", "b", "c"}, ""},
        RequestCase{191, {"01", "6", "3", "x", "k"}, ""},
        RequestCase{
            191, {"1", "6", "3", "Lab Net", "secret"}, "F191 S1 C6 D3 SSID=<Lab Net> KEY=<secret>"},
        RequestCase{191, {"1", "6", "3", "Lab", ""}, "F191 S1 C6 D3 SSID=<Lab> KEY=<>"},
        // A ">" would close the SSID or key field early: refused.
        RequestCase{191, {"1", "6", "3", "Lab> KEY=<x", "k"}, ""},
        RequestCase{191, {"1", "6", "3", "Lab", "k>x"}, ""},
        RequestCase{191, {"1", "6", "3", "Lab", "k\r\nF191 S2"}, ""},
        RequestCase{196, {"Lab 2"}, "F196=Lab 2"}, RequestCase{196, {}, "F196"},
        RequestCase{196, {"a", "b"}, "F196"}, RequestCase{196, {"a\nb"}, ""},
        RequestCase{303, {}, "F303 S"}, RequestCase{303, {"9"}, "F303 S"},
        RequestCase{319, {"4"}, "F319 X4"}, RequestCase{504, {"0"}, "F504 A0"},
        RequestCase{504, {"0", "9"}, "F504 A0"}, RequestCase{504, {}, ""},
        RequestCase{506, {"10", "2", "ab"}, "F506 S10 A2 Cab"}, RequestCase{506, {"1", "2"}, ""},
        RequestCase{550, {}, "F550 R"}, RequestCase{550, {"AB"}, "F550 WAB"},
        RequestCase{355, {"A2", "P7"}, "F355 MA2 =P7"}, RequestCase{355, {"A2"}, "F355"},
        RequestCase{355, {"a", "b", "c"}, "F355"}, RequestCase{367, {"part"}, "F367 =part"},
        RequestCase{370,
                    {"10000.000000", "9985.000000", "10025.000977"},
                    "F370 X10000.000000 Y9985.000000 Z10025.000977"},
        RequestCase{370, {"1", "2"}, ""},
        RequestCase{500, Plus(k11, "part"),
                    "F500 S1 L2 T3 R4.000000 V5.000000 C E7 H01 Y9 U10 P11 Npart>"},
        RequestCase{500, k11, ""}, RequestCase{500, Plus(k11, "a>b"), ""},
        RequestCase{501, {"20480", "part"}, "F501 S20480 Npart>"},
        RequestCase{508,
                    {"1024", std::string(40, 'A'), "part"},
                    "F508 S1024 V" + std::string(40, 'A') + " Npart>"}));

// Reply parsing through a scripted connection.

struct Run {
    // Declared before the command, which was given a pointer to it: members are destroyed in
    // reverse order, so the connection outlives the command.
    ScriptedConnection connection;
    std::unique_ptr<CommandBase> command;
    Texts values;
    int result = 0;
    // Tells a callback that was given no values from one that did not run; the values alone are
    // empty in both cases.
    bool called = false;
};

// Runs one command from construction to result: queue the replies, build, attach the callback,
// execute. The Run lives on the heap because the command and the callback hold its address, which
// stays the same when the unique_ptr is returned. The number must be known to the factory or to
// Build, as the command is used without a null check.
std::unique_ptr<Run> Exchange(int number, std::deque<std::string> replies, Texts parameters = {}) {
    auto run = std::make_unique<Run>();
    run->connection.replies = std::move(replies);
    run->command = CreateCommand(&run->connection, number, parameters);
    if (!run->command) {
        switch (number) {
            case 140:
                run->command = std::make_unique<F140Cmd>(&run->connection, parameters);
                break;
            case 356:
                run->command = std::make_unique<F356Cmd>(&run->connection, parameters);
                break;
            case 369:
                run->command = std::make_unique<F369Cmd>(&run->connection, parameters);
                break;
            default:
                // The other user-built classes: rebuilt over the connection.
                if (auto built = Build(number, parameters, &run->connection)) {
                    run->command = std::move(built);
                }
        }
    }
    // The callback captures this plain pointer and not the local unique_ptr, which is gone after
    // the return while the callback lives on in the command.
    Run* r = run.get();
    // Has to be attached before Execute: a command without a callback parses tokens but fills no
    // results, as the end of the key pairing test shows.
    r->command->replyCallback = [r](int, int, bool, Texts values) {
        r->called = true;
        r->values = std::move(values);
    };
    r->result = r->command->Execute();
    return run;
}

// Pins the result codes: 0 for a reply with the command's own number, even a refusal; -1 for no
// reply; -2 for a reply to another command. The kind of failure decides what a retry does: silence
// sends the request again, a foreign reply is followed by another read.
TEST(CommandReply, TokensStatusAndRetries) {
    auto ok = Exchange(101, {"F101 OK V:1.0 N:abc"});
    EXPECT_EQ(ok->result, 0);
    EXPECT_TRUE(ok->command->StatusOk());
    EXPECT_EQ(ok->command->Tokens(), (Texts{"F101", "OK", "V:1.0", "N:abc"}));
    // A first reply that fits costs no pause; pauses stand between attempts.
    EXPECT_TRUE(ok->connection.pauses.empty());

    auto refused = Exchange(101, {"F101 ERR"});
    EXPECT_EQ(refused->result, 0);
    EXPECT_FALSE(refused->command->StatusOk());
    // "ERR" is an answer to this command, so Execute ends with 0 after one request and StatusOk
    // carries the refusal.
    EXPECT_EQ(refused->connection.sent.size(), 1u);

    auto silent = Exchange(101, {});
    EXPECT_EQ(silent->result, -1);
    EXPECT_EQ(silent->connection.sent, Texts(3, "F101\r\n"));
    // Three attempts have two gaps, hence two pauses of 1000 ms and none after the last failure.
    EXPECT_EQ(silent->connection.pauses, (std::vector<long long>{1000, 1000}));

    auto reread = Exchange(102, {"F101 OK", "F102 OK S0"});
    EXPECT_EQ(reread->result, 0);
    EXPECT_EQ(reread->connection.sent.size(), 1u);
    // "F101 OK" comes back from the one request, then a single further read finds "F102 OK S0".
    // Sending again here would leave one answer too many in the channel.
    EXPECT_EQ(reread->connection.receives, 1);
    EXPECT_EQ(reread->connection.pauses.size(), 1u);
    EXPECT_EQ(reread->command->Tokens(), (Texts{"F102", "OK", "S0"}));

    auto foreign = Exchange(102, {"F101 OK", "F101 OK", "F101 OK"});
    EXPECT_EQ(foreign->result, -2);
    // One reply came with the request and two with the further reads; after the second retry the
    // result stays -2.
    EXPECT_EQ(foreign->connection.receives, 2);

    // -1, -2, -1: three further attempts, at most two of each kind.
    auto mixed = Exchange(102, {"", "F101 OK", "", ""});
    // Traced: "" is -1, "F101 OK" is -2, "" is -1 again, and the last "" finds both retries for
    // silence used up. Silence was retried twice and the foreign reply once, which makes three
    // pauses.
    EXPECT_EQ(mixed->result, -1);
    EXPECT_EQ(mixed->connection.pauses.size(), 3u);

    auto spaced = Exchange(101, {"  F101   OK  V:1 "});
    // Runs of spaces and spaces at either end produce no empty tokens, so the positions of the
    // values do not shift.
    EXPECT_EQ(spaced->command->Tokens(), (Texts{"F101", "OK", "V:1"}));

    // A first token without a number, or one beyond int, answers no command.
    for (const char* bad : {"Fxyz OK", "F99999999999 OK", "F OK"}) {
        // The same text is queued three times because each foreign reply leads to another read;
        // with a shorter queue the last attempts would meet silence and could end as -1.
        auto r = Exchange(101, {bad, bad, bad});
        EXPECT_EQ(r->result, -2) << bad;
    }
    auto nul = Exchange(101, {std::string("F101 OK\0 V:2", 12)});
    // The length 12 makes the string hold the NUL and the " V:2" behind it. The reply ends at the
    // NUL, so V:2 is no token.
    EXPECT_EQ(nul->command->Tokens(), (Texts{"F101", "OK"}));
}

TEST(CommandReply, EmptyRequestIsNeverWritten) {
    auto r = Exchange(196, {"F196 OK"}, {"bad\nname"});
    // The queued reply is not taken as an answer, because there was no request it could belong to:
    // the result is -1 although "F196 OK" was waiting.
    EXPECT_EQ(r->result, -1);
    EXPECT_TRUE(r->connection.sent.empty());
    // The retry rule still runs its three attempts; it is the writing that is left out in each of
    // them.
    EXPECT_EQ(r->connection.executes.size(), 3u);

    // F160 without parameters only reads the next reply.
    auto finish = Exchange(160, {"F160 OK FINISHED"});
    EXPECT_EQ(finish->result, 0);
    EXPECT_TRUE(finish->connection.sent.empty());
    // "FINISHED" is stored under the shorter word FINISH, so the reply's word need not match the
    // key in full.
    EXPECT_EQ(finish->command->results.at("FINISH"), "FINISH");
    auto silent = Exchange(160, {});
    EXPECT_EQ(silent->result, -1);
    // The read-only form follows the same rule on silence as a normal request: two pauses, then
    // -1, and still nothing written.
    EXPECT_EQ(silent->connection.pauses.size(), 2u);
    EXPECT_TRUE(silent->connection.sent.empty());
}

TEST(CommandReply, KeyPairingAndTheMismatchLog) {
    std::vector<std::string> lines;
    // The capture refers to a local list, so it has to be taken off again before the test returns.
    jov::platform::SetDebugCapture([&](const std::string& l) { lines.push_back(l); });
    auto r = Exchange(807, {"F807 OK A:1"});
    EXPECT_TRUE(r->called);
    // F807 has no use for the token A:1. The callback still runs, with no values, and the surplus
    // token costs one log line; the plain "F807 OK" below logs nothing.
    EXPECT_TRUE(r->values.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[QMT]Failed to get command: F807\n");
    lines.clear();
    Exchange(807, {"F807 OK"});
    EXPECT_TRUE(lines.empty());
    jov::platform::SetDebugCapture({});

    // Without a callback nothing is filled.
    ScriptedConnection connection({"F101 OK V:1 N:2"});
    auto plain = CreateCommand(&connection, 101, {});
    plain->Execute();
    EXPECT_TRUE(plain->results.empty());
}

// One reply and what must come of it. The values are the ordered list handed to the callback, the
// results are the map by key, and a class may fill one, both or neither. The parameters matter
// where a class refuses to build a request without them, as F103 and F191 do: an empty request
// would end with -1 before the reply was used.
struct ReplyCase {
    int number;
    std::string reply;
    Texts values;
    ValueMap results;
    Texts parameters = {};
};

class ReplyValues : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyValues, FollowTheCommandsRule) {
    const ReplyCase& c = GetParam();
    // The reply is queued three times, so a retry would meet the same text and the outcome depends
    // on the parsing rule alone.
    auto r = Exchange(c.number, {c.reply, c.reply, c.reply}, c.parameters);
    EXPECT_EQ(r->values, c.values);
    EXPECT_EQ(r->command->results, c.results);
}

// Some rows show rules that are easy to break. In F101 the M value runs on to S:, so "M:Arvo C:x
// 120 S:SN1" gives M the text "Arvo C:x 120" while C is still found as x. F192 takes the SSID with
// S2 but not with S9 or S22. F369 reads by position and drops one character: with OK in second
// place the first value is "K", what is left of OK, and Z3 is not reached.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, ReplyValues,
    ::testing::Values(
        ReplyCase{101,
                  "F101 OK V:1.0 N:abc M:Arvo 120 S:SN1 C:7",
                  {},
                  {{"V", "1.0"}, {"N", "abc"}, {"M", "Arvo 120"}, {"S", "SN1"}, {"C", "7"}}},
        ReplyCase{101,
                  "F101 OK M:Arvo C:x 120 S:SN1",
                  {},
                  {{"M", "Arvo C:x 120"}, {"S", "SN1"}, {"C", "x"}}},
        ReplyCase{102,
                  "F102 OK S1 L12 T300 R4 C50",
                  {"1", "12", "300", "4", "50"},
                  {{"S", "1"}, {"L", "12"}, {"T", "300"}, {"R", "4"}, {"C", "50"}}},
        ReplyCase{102, "F102 OK S3 E42 X", {"3", "42"}, {{"S", "3"}, {"E", "42"}}},
        ReplyCase{102, "F102 OK S7 L1", {"7"}, {{"S", "7"}, {"L", "1"}}},
        ReplyCase{102, "F102 OK Sx L1", {"x"}, {{"S", "x"}, {"L", "1"}}},
        ReplyCase{102, "F102 OK", {}, {}}, ReplyCase{102, "F102 NO S0", {}, {}},
        ReplyCase{
            105,
            "F105 OK S1 R2 C:Clear Resin V3 P4 Q5",
            {},
            {{"S", "1"}, {"R", "2"}, {"C", "Clear Resin"}, {"V", "3"}, {"P", "4"}, {"Q", "5"}}},
        ReplyCase{105, "F105 NO S9", {}, {{"S", "9"}}},
        ReplyCase{107, "F107 OK L10 T20 R30", {}, {{"L", "10"}, {"T", "20"}, {"R", "30"}}},
        ReplyCase{117, "F117 OK S4096", {}, {{"S", "4096"}}},
        ReplyCase{120, "F120 NO D1 S2 T3", {"1", "2", "3"}, {{"D", "1"}, {"S", "2"}, {"T", "3"}}},
        ReplyCase{160, "F160 OK START", {}, {{"START", "START"}}},
        ReplyCase{166, "F166 E12", {"12"}, {}}, ReplyCase{166, "F166 OK", {}, {}},
        ReplyCase{159, "F159 OK v1", {"v1"}, {}},
        ReplyCase{177,
                  "F177 OK V2 Iab =1234567",
                  {"2", "ab", "1234567"},
                  {{"V", "2"}, {"I", "ab"}, {"=", "1234567"}}},
        ReplyCase{186,
                  "F186 OK PDSetValue:12 LaserPower:34",
                  {"12", "34"},
                  {{"PDSetValue", "12"}, {"LaserPower", "34"}}},
        ReplyCase{186, "F186 OK PDSet", {}, {}},
        ReplyCase{188, "F188 OK 5 LaserPower:=77", {"5", "77"}, {}},
        ReplyCase{190, "F190 OK S5", {}, {{"S", "5"}}},
        ReplyCase{190,
                  "F190 OK M1 <Cafe Club Net> C6 R-40 S3",
                  {},
                  {{"M", "1"}, {"SSID", "Cafe Club Net"}, {"C", "6"}, {"R", "-40"}, {"S", "3"}}},
        ReplyCase{190, "F190 OK M1 <a b c S9 R1", {}, {{"M", "1"}}},
        ReplyCase{191, "F191 NO M5 X", {"5", ""}, {}, {"2"}},
        ReplyCase{192, "F192 OK S2 SSID=<Home Net>", {}, {{"S", "2"}, {"SSID", "Home Net"}}},
        ReplyCase{
            192, "F192 OK S1 C1 M0 R-50", {}, {{"S", "1"}, {"C", "1"}, {"M", "0"}, {"R", "-50"}}},
        ReplyCase{192, "F192 OK S9 SSID=<x>", {}, {{"S", "9"}}},
        ReplyCase{192, "F192 OK S22 SSID=<x>", {}, {{"S", "22"}}},
        ReplyCase{192, "F192 NO S2 SSID=<x>", {}, {}},
        ReplyCase{197, "F197 OK Lab   Printer 2", {"Lab Printer 2"}, {}},
        ReplyCase{197, "F197 OK", {""}, {}},
        ReplyCase{301, "F301 C_T1 ZLT0 OK", {}, {{"C_T", "1"}, {"ZLT", "0"}}},
        ReplyCase{
            303,
            "F303 OK LSU:1 P1:10 P2:20 P3:30 P4:40 P5:50",
            {},
            {{"LSU", "1"}, {"P1", "10"}, {"P2", "20"}, {"P3", "30"}, {"P4", "40"}, {"P5", "50"}}},
        ReplyCase{356, "F356 OK A:1 B:22 C", {"1", "22", ""}, {}},
        ReplyCase{356, "F356 NO", {"356"}, {}},
        ReplyCase{369, "F369 X1 Y2 Z3 OK", {"1", "2", "3"}, {}},
        ReplyCase{369, "F369 OK X1 Y2 Z3", {"K", "1", "2"}, {}},
        ReplyCase{110, "F110 OK V:1", {":1"}, {{"V", ":1"}}},
        ReplyCase{708, "F708 OK V123\r", {"123\r"}, {}}, ReplyCase{140, "F140 OK S1", {"1"}, {}},
        // One reply for each remaining class.
        ReplyCase{310, "F310 OK V2.1 L7", {}, {{"V", "2.1"}, {"L", "7"}}},
        ReplyCase{327,
                  "F327 OK S:1 C:2 P:3 L:4 T:5 W:6 Y:7 C1:8 Z2:9",
                  {},
                  {{"S", "1"},
                   {"C", "2"},
                   {"P", "3"},
                   {"L", "4"},
                   {"T", "5"},
                   {"W", "6"},
                   {"Y", "7"},
                   {"C1", "8"},
                   {"Z2", "9"}}},
        ReplyCase{335, "F335 OK S1", {}, {{"S", "1"}}},
        ReplyCase{366, "F366 OK M00:11", {}, {{"M", "00:11"}}},
        ReplyCase{503, "F503 OK S65536", {}, {{"S", "65536"}}},
        ReplyCase{504, "F504 OK V9.0", {}, {{"V", "9.0"}}, {"0"}},
        ReplyCase{515, "F515 OK R1", {}, {{"R", "1"}}},
        ReplyCase{550, "F550 OK MAA:BB", {}, {{"M", "AA:BB"}}},
        ReplyCase{839,
                  "F839 A1 OK B2 E3 G4 T5",
                  {},
                  {{"A", "1"}, {"B", "2"}, {"E", "3"}, {"G", "4"}, {"T", "5"}}},
        ReplyCase{157, "F157 OK M3 T9", {"3", "9"}, {{"M", "3"}, {"T", "9"}}},
        ReplyCase{169,
                  "F169 OK W1 X2 Y3 Z4 K5",
                  {"1", "2", "3", "4", "5"},
                  {{"W", "1"}, {"X", "2"}, {"Y", "3"}, {"Z", "4"}, {"K", "5"}}},
        ReplyCase{170, "F170 OK X12", {"12"}, {{"X", "12"}}},
        ReplyCase{174,
                  "F174 OK X1 Y2 Z3 L4 Rab",
                  {"1", "2", "3", "4", "ab"},
                  {{"X", "1"}, {"Y", "2"}, {"Z", "3"}, {"L", "4"}, {"R", "ab"}}},
        ReplyCase{175,
                  "F175 OK P1 T2 K3 Q4",
                  {"1", "2", "3", "4"},
                  {{"P", "1"}, {"T", "2"}, {"K", "3"}, {"Q", "4"}}},
        ReplyCase{176,
                  "F176 OK E1.5 R2 H3 A0.5",
                  {"1.5", "2", "3", "0.5"},
                  {{"E", "1.5"}, {"R", "2"}, {"H", "3"}, {"A", "0.5"}}},
        ReplyCase{103, "F103 OK S2", {"2"}, {}, k11},
        ReplyCase{104, "F104 OK S1", {"1"}, {}, {"2"}},
        ReplyCase{122, "F122 OK A1 B2", {"1", "2"}, {}}, ReplyCase{155, "F155 OK Q7", {"7"}, {}},
        ReplyCase{189, "F189 OK S90", {"90"}, {}}, ReplyCase{198, "F198 OK Z", {""}, {}},
        ReplyCase{353, "F353 OK", {}, {}}, ReplyCase{355, "F355 OK S1", {"1"}, {}, {"a", "b"}},
        ReplyCase{367, "F367 OK S1", {"1"}, {}, {"n"}},
        ReplyCase{500, "F500 OK S1", {"1"}, {}, Plus(k11, "n")},
        ReplyCase{501, "F501 OK S1", {"1"}, {}, {"1", "n"}},
        // Status-only classes keep no values.
        ReplyCase{106, "F106 OK", {}, {}, {"1", "c"}}, ReplyCase{112, "F112 OK", {}, {}},
        ReplyCase{171, "F171 OK", {}, {}, {"3"}}, ReplyCase{196, "F196 OK", {}, {}, {"n"}},
        ReplyCase{370, "F370 OK", {}, {}, {"1", "2", "3"}},
        ReplyCase{508, "F508 OK", {}, {}, {"1", "d", "n"}}, ReplyCase{507, "F507 OK", {}, {}}));

// Every class that keeps the default request line.
TEST(RequestLine, DefaultLineOfEveryOtherClass) {
    // Together with the rows above this covers the shared line: no parameter gives the bare
    // number, one becomes S, and two give the bare number again. A class that gets a line of its
    // own has to leave this list.
    for (int number : {101, 102, 105, 107, 110, 112, 117, 120, 121, 122, 140, 141, 155, 156,
                       157, 170, 174, 175, 176, 177, 188, 189, 190, 192, 194, 197, 198, 301,
                       310, 327, 335, 353, 356, 366, 369, 503, 507, 515, 708, 807, 839}) {
        const std::string head = "F" + std::to_string(number);
        EXPECT_EQ(Build(number, {})->BuildRequest(), head + "\r\n") << number;
        EXPECT_EQ(Build(number, {"7"})->BuildRequest(), head + " S7\r\n") << number;
        EXPECT_EQ(Build(number, {"7", "8"})->BuildRequest(), head + "\r\n") << number;
    }
}

// The CR in "V1.2\r\n" survives because one character is dropped when a line feed is present, not
// the whole line end. A start beyond the text gives an empty text, and a number stops at the first
// character that is no digit, so "F101x" reads as 101.
TEST(CommandReply, LineFeedInsideATokenDropsItsLastCharacter) {
    EXPECT_EQ(SubstrWithoutNewline("V1.2", 1, 0), "1.2");
    EXPECT_EQ(SubstrWithoutNewline("V1.2\r\n", 1, 0), "1.2\r");
    EXPECT_EQ(SubstrWithoutNewline("V", 5, 0), "");
    EXPECT_EQ(TokenNumber("F101x", 1), 101);
    EXPECT_EQ(TokenNumber("F", 1), -1);
}

TEST(CommandFactory, BuildsTheCatalogueOnly) {
    const Texts parameters = {"a"};
    for (int number : FactoryNumbers()) {
        auto c = CreateCommand(nullptr, number, parameters);
        ASSERT_NE(c, nullptr) << number;
        EXPECT_EQ(c->GetCommandNumber(), number);
        EXPECT_EQ(c->parameters, parameters);
        // The factory leaves the callback empty; whoever wants values sets it before Execute.
        EXPECT_FALSE(c->replyCallback);
    }
    // Pins the size of the catalogue, so adding or removing a class in the factory means changing
    // this number as well.
    EXPECT_EQ(FactoryNumbers().size(), 56u);
    // The user-built classes must stay out of the factory, since Build and Exchange above fall
    // back to them on null. 354 has no class in either place.
    for (int number : {140, 141, 353, 354, 355, 356, 367, 369, 370, 500, 501, 508, 0, 100, 1000})
        EXPECT_EQ(CreateCommand(nullptr, number, {}), nullptr) << number;
}

}  // namespace

namespace {

// Short, cut and malformed replies: every rule takes what is there.
TEST(CommandReply, EveryClassSurvivesMalformedReplies) {
    std::vector<int> numbers = FactoryNumbers();
    // The 56 numbers of the factory and these 11 give 67 classes, each run against all 19 replies
    // below, or 1273 exchanges.
    for (int n : {140, 141, 353, 355, 356, 367, 369, 370, 500, 501, 508}) numbers.push_back(n);
    for (int number : numbers) {
        const std::string f = "F" + std::to_string(number);
        const std::vector<std::string> replies = {
            "",
            "F",
            f,
            f + " OK",
            f + " OK <",
            f + " OK >",
            f + " OK =",
            f + " OK :",
            f + " OK S",
            f + " OK S:",
            f + " NO M",
            f + " OK \n",
            f + " \n\n",
            f + " OK " + std::string(5000, 'S'),
            f + " OK S1 L2 T3 R4 C5 E6 V7 P8 Q9 < > SSID=< IP= START FINISH =1",
            f + " OK SSID=<a\nb> C:\n x\n",
            std::string("F\0 OK", 5),
            "F-1 OK",
            "F+0x1 OK"};
        for (const std::string& reply : replies) {
            // Four copies are more than one command reads when every reply fails alike: the first
            // attempt and two retries.
            ScriptedConnection connection({reply, reply, reply, reply});
            // Three parameters do not suit every class. One that refuses them builds no request
            // and ends with -1, which the check below allows.
            auto command = Build(number, {"1", "2", "3"}, &connection);
            ASSERT_NE(command, nullptr);
            // With a callback attached the values are filled too, so the malformed text reaches
            // the code that cuts out values and not just the tokens.
            command->replyCallback = [](int, int, bool, Texts) {};
            const int result = command->Execute();
            EXPECT_TRUE(result == 0 || result == -1 || result == -2) << number << " " << reply;
        }
    }
}

}  // namespace
