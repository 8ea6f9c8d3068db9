// Wi-Fi, query and job-record procedures and the command procs, over a
// scripted connection.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "CommandProcedures.h"
#include "ScriptedConnection.h"

using namespace Jov::Connect;
using jovconnect_test::ScriptedConnection;

namespace {

using Reports = std::vector<std::pair<int, int>>;

// Pairs a scripted connection with a record of the errors, each as command number and code. The
// replies are used up in order, so a case that may repeat its request lists the same reply three
// times.
struct Fixture {
    explicit Fixture(std::deque<std::string> replies) : connection(std::move(replies)) {}
    ScriptedConnection connection;
    Reports reports;
    // Each call builds a new object that shares this connection and report list. It holds pointers
    // into the fixture, so the fixture has to outlive it and stay where it is.
    CommandProcedures Procedures() {
        return CommandProcedures(&connection,
                                 [this](int n, int code) { reports.emplace_back(n, code); });
    }
};

TEST(WifiProcedures, CountListAndAttributes) {
    {
        Fixture f({"F190 OK S5"});
        EXPECT_EQ(f.Procedures().GetApCount(), 5);
        EXPECT_TRUE(f.reports.empty());
    }
    {
        // A refused count gives 0 and its own code, 24 for S1 here and 25 for S7 below; no answer
        // at all gives 23.
        Fixture f({"F190 NO S1"});
        EXPECT_EQ(f.Procedures().GetApCount(), 0);
        EXPECT_EQ(f.reports, (Reports{{190, 24}}));
    }
    {
        Fixture f({"F190 NO S7"});
        f.Procedures().GetApCount();
        EXPECT_EQ(f.reports, (Reports{{190, 25}}));
    }
    {
        Fixture f({});
        f.Procedures().GetApCount();
        EXPECT_EQ(f.reports, (Reports{{190, 23}}));
    }
    {
        // Entry 2 fails: two names, nothing reported.
        Fixture f({"F190 OK M1 <One> C1 R1 S1", "", "", "", "F190 OK M1 <Three> C1 R1 S1"});
        EXPECT_EQ(f.Procedures().ListAps(3), (Texts{"One", "Three"}));
        EXPECT_TRUE(f.reports.empty());
        EXPECT_TRUE(f.Procedures().ListAps(-1).empty());
    }
    {
        // The first of two equal names wins; exact comparison.
        Fixture f({"F190 OK S3", "F190 OK M1 <Home> C1 R1 S1", "F190 OK M1 <home> C6 R1 S2",
                   "F190 OK M1 <home> C7 R1 S3"});
        std::string c = "x", s = "y";
        EXPECT_TRUE(f.Procedures().GetApAttribute("home", c, s));
        EXPECT_EQ(c, "6");
        EXPECT_EQ(s, "2");
        // The count, entry 1 and entry 2: the search ends at the match, so the reply for entry 3
        // stays unused.
        EXPECT_EQ(f.connection.sent.size(), 3u);
    }
}

struct JoinCase {
    std::string reply;
    int code;  // 0: joined
};

class ConnectAp : public ::testing::TestWithParam<JoinCase> {};

TEST_P(ConnectAp, MapsTheJoinReply) {
    Fixture f({"F190 OK S1", "F190 OK M1 <Lab Net> C6 R1 S3", GetParam().reply});
    const bool joined = f.Procedures().ConnectAp("Lab Net", "k");
    // The entry's C6 and S3 go out as C6 and D3; its R1 has no field here.
    EXPECT_EQ(f.connection.sent.back(), "F191 S1 C6 D3 SSID=<Lab Net> KEY=<k>\r\n");
    if (GetParam().code == 0) {
        EXPECT_TRUE(joined);
        EXPECT_TRUE(f.reports.empty());
    } else {
        EXPECT_FALSE(joined);
        EXPECT_EQ(f.reports, (Reports{{191, GetParam().code}}));
    }
}

// A refused reply with two values gives 27; with one or three values it gives 29.
INSTANTIATE_TEST_SUITE_P(Replies, ConnectAp,
                         // The default keys keep the colon in the value, so "M" never reads
                         // as 1, 2, 3 or 5 and a refused two-value reply gives 27.
                         ::testing::Values(JoinCase{"F191 OK", 0}, JoinCase{"F191 NO M5", 29},
                                           JoinCase{"F191 NO M5 X", 27},
                                           JoinCase{"F191 NO M:5 X:1", 27},
                                           JoinCase{"F191 NO M5 X Y", 29}, JoinCase{"", 1}));

TEST(WifiProcedures, NotFoundAndState) {
    Fixture f({"F190 OK S1", "F190 OK M1 <Other> C6 R1 S3"});
    EXPECT_FALSE(f.Procedures().ConnectAp("Lab", "k"));
    // The search runs before the join, so a missing network is reported under 190, not 191.
    EXPECT_EQ(f.reports, (Reports{{190, 26}}));
    for (const auto& r : f.connection.sent) EXPECT_EQ(r.rfind("F191", 0), std::string::npos);

    // The state takes four queries. C1 in the second reply means connected, and the name and
    // address are then read from the third and fourth.
    Fixture g(
        {"F192 OK S0", "F192 OK S1 C1", "F192 OK S2 SSID=<Lab Net>", "F192 OK S3 IP=<10.0.0.7>"});
    std::string ssid, ip;
    EXPECT_TRUE(g.Procedures().IsconnectedAp(ssid, ip));
    EXPECT_EQ(ssid, "Lab Net");
    EXPECT_EQ(ip, "10.0.0.7");

    // C2 means not connected: the last two queries are skipped, the name keeps its old text and
    // nothing is reported.
    Fixture h({"F192 OK S0", "F192 OK S1 C2"});
    ssid = "keep";
    EXPECT_FALSE(h.Procedures().IsconnectedAp(ssid, ip));
    EXPECT_EQ(ssid, "keep");
    EXPECT_EQ(h.connection.sent.size(), 2u);
    EXPECT_TRUE(h.reports.empty());

    Fixture d({"F191 OK"});
    EXPECT_TRUE(d.Procedures().DisconnectAp());
    EXPECT_EQ(d.connection.sent, (Texts{"F191 S2\r\n"}));
}

TEST(QueryProcedures, ValuesAndFailures) {
    {
        Fixture f({"F177 OK V3 Iab =1234567"});
        int v = 0;
        std::string out[6];
        f.Procedures().GetJobInfo4(1, v, out);
        EXPECT_EQ(v, 3);
        EXPECT_EQ((Texts{out, out + 6}), (Texts{"ab", "12", "34", "5", "6", "7"}));
    }
    {
        Fixture f({"F177 OK V3 Iab =123456"});
        int v = 0;
        std::string out[6] = {"", "k", "k", "k", "k", "k"};
        f.Procedures().GetJobInfo4(1, v, out);
        EXPECT_EQ(out[0], "ab");
        EXPECT_EQ(out[1], "k");
    }
    // V_S0 gives 0. With V_S1 the T_T value decides: 1 gives type 1, and 0 or a missing T_T gives
    // type 2.
    for (auto [reply, expected] : std::vector<std::pair<std::string, int>>{{"F301 OK V_S0 T_T1", 0},
                                                                           {"F301 OK V_S1 T_T1", 1},
                                                                           {"F301 OK V_S1 T_T0", 2},
                                                                           {"F301 OK V_S1", 2},
                                                                           {"", 0}}) {
        Fixture f({reply, reply, reply});
        EXPECT_EQ(f.Procedures().GetTankType(), expected) << reply;
        EXPECT_TRUE(f.reports.empty());
    }
    {
        // Zero layers together with zero time is reported as 21, though the layer count is still
        // written. In the second reply T5 alone is enough to pass.
        Fixture f({"F107 OK L0 T0"});
        int l = 9, t = 9;
        f.Procedures().GetTotalLayerAndTime(l, t);
        EXPECT_EQ(l, 0);
        EXPECT_EQ(f.reports, (Reports{{107, 21}}));
        Fixture g({"F107 OK L0 T5"});
        g.Procedures().GetTotalLayerAndTime(l, t);
        EXPECT_TRUE(g.reports.empty());
    }
    {
        Fixture f({"F503 OK S4096"});
        // Only the exact id selects F503. Another letter case or an extra character at the end
        // falls back to F117.
        EXPECT_EQ(f.Procedures().QueryBufferSize(kModelIdAV150), 4096u);
        EXPECT_EQ(f.connection.sent, (Texts{"F503\r\n"}));
        for (const char* other : {"mzprqmt93kvl00001", "MZPRQMT93KVL00001x", "MZPRQMT13KVL00001"}) {
            Fixture g({"F117 OK S1"});
            g.Procedures().QueryBufferSize(other);
            EXPECT_EQ(g.connection.sent, (Texts{"F117\r\n"}));
        }
    }
    {
        // The size is unsigned, so -1 converts to 4294967295 and is sent in that form, not with a
        // minus sign.
        Fixture f({"F160 OK START"});
        EXPECT_EQ(f.Procedures().StartFWUpdateFileInfoLCM(static_cast<std::uint32_t>(-1), "c"),
                  "START");
        EXPECT_EQ(f.connection.sent, (Texts{"F160 S4294967295 Cc\r\n"}));
        // Finishing sends no request at all, so the scripted reply stays unused and the text is
        // empty.
        Fixture g({"F160 OK"});
        EXPECT_EQ(g.Procedures().FinishFWUpdateFileInfoLCM(), "");
        EXPECT_TRUE(g.connection.sent.empty());
        EXPECT_TRUE(g.reports.empty());
    }
    {
        // The index and the failure code share the return value: the refusal's 29 is both returned
        // and reported.
        Fixture f({"F170 NO"});
        EXPECT_EQ(f.Procedures().GetLastUpdatedIndex(), 29);
        EXPECT_EQ(f.reports, (Reports{{170, 29}}));
    }
    {
        Fixture f({});
        bool flags[13] = {};
        EXPECT_EQ(f.Procedures().GetSensorStatusAV120(flags), 1);
        // The S value fills the first and the last of the fourteen texts, and C1 fills the second.
        Fixture g({"F327 OK S:1 C1:2 W:3"});
        std::string out[14];
        g.Procedures().GetLSUFlashParameterAV150(out);
        EXPECT_EQ(out[0], "1");
        EXPECT_EQ(out[13], "1");
        EXPECT_EQ(out[1], "2");
    }
    for (const char* reply : {"F335 OK S2", "F335 OK"}) {
        Fixture f({reply});
        EXPECT_FALSE(f.Procedures().IsOpenModeSupported());
    }
}

// Reading takes the leading number and ignores the rest, so 12abc gives 12. Empty text reads as 0,
// but text with no leading number or with a value out of range is refused and sets the output to
// 0.
TEST(Getters, ConvertLikeTheCLibraryAndRefuseWhatTheyCannotRead) {
    const struct {
        const char* text;
        bool readable;
        int value;
    } ints[] = {
        {"12abc", true, 12},
        {"-3", true, -3},
        {" +7", true, 7},
        {"", true, 0},
        {"x1", false, 0},
        {"-", false, 0},
        {"99999999999999", false, 0},
        {"-2147483649", false, 0},
        {"2147483647", true, INT_MAX},
    };
    for (const auto& c : ints) {
        // Starts at -1 so that the 0 written on a refusal can be told from an untouched value.
        int value = -1;
        EXPECT_EQ(ReadInt(c.text, value), c.readable) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    const struct {
        const char* text;
        bool readable;
        float value;
    } floats[] = {
        {"1.5e1x", true, 15.0f}, {"", true, 0.0f},     {"+0.05", true, 0.05f}, {"abc", false, 0.0f},
        {"1e99", false, 0.0f},   {"inf", false, 0.0f}, {"nan", false, 0.0f},
    };
    // 1.5e1x reads as 15 because the exponent belongs to the number. inf and nan are refused
    // although strtof would accept them, and 1e99 is too large for a float.
    for (const auto& c : floats) {
        float value = -1;
        EXPECT_EQ(ReadFloat(c.text, value), c.readable) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
    // TextToInt has no way to refuse: a value that is too large becomes INT_MAX, where ReadInt
    // above fails on the same text.
    EXPECT_EQ(TextToInt("99999999999999"), INT_MAX);
    EXPECT_EQ(TextToInt("x1"), 0);
    EXPECT_EQ(FixedText(4.0f), "4.000000");
    // Near 10025 neighbouring floats lie 1/1024 apart, so the stored value is 10025.0009765625,
    // which rounds to these six decimals.
    EXPECT_EQ(FixedText(10025.000977f), "10025.000977");
}

struct UnreadableCase {
    const char* reply;
    int command;
    /// Runs the operation; true when its outputs kept their values.
    std::function<bool(CommandProcedures&)> run;
};

class UnreadableValue : public ::testing::TestWithParam<UnreadableCase> {};

// A value that holds no number, or one out of range, fails like a reply
// that cannot be read: code 1, outputs untouched.
TEST_P(UnreadableValue, FailsWithCodeOneAndKeepsTheOutputs) {
    Fixture f({GetParam().reply});
    CommandProcedures procedures = f.Procedures();
    EXPECT_TRUE(GetParam().run(procedures)) << GetParam().reply;
    EXPECT_EQ(f.reports, (Reports{{GetParam().command, 1}})) << GetParam().reply;
}

// Each case spoils one value, for example with text in place of digits or a number out of range.
// Outputs start at a known value such as 7 or k, so a partial write shows.
INSTANTIATE_TEST_SUITE_P(
    Replies, UnreadableValue,
    ::testing::Values(
        UnreadableCase{"F169 OK Wx X1 Y1 Z1 K1", 169,
                       [](CommandProcedures& p) {
                           int v[5] = {7, 7, 7, 7, 7};
                           p.GetJobCounter(v[0], v[1], v[2], v[3], v[4]);
                           return v[0] == 7 && v[1] == 7 && v[4] == 7;
                       }},
        UnreadableCase{"F157 OK M99999999999 T1", 157,
                       [](CommandProcedures& p) {
                           int a = 7, b = 7;
                           p.GetCurrJobIndexAndTotalSize(a, b);
                           return a == 7 && b == 7;
                       }},
        UnreadableCase{"F176 OK E1e99 R1 H1 A1", 176,
                       [](CommandProcedures& p) {
                           float e = 7, a = 7;
                           int r = 7, h = 7;
                           p.GetJobInfo3(1, e, r, h, a);
                           return e == 7 && r == 7 && a == 7;
                       }},
        UnreadableCase{"F176 OK E1 R1 H1 Anan", 176,
                       [](CommandProcedures& p) {
                           // The bad value is the last one, and e still holds 7 although E1 was
                           // readable. All values must therefore be read before an output is
                           // stored.
                           float e = 7, a = 7;
                           int r = 7, h = 7;
                           p.GetJobInfo3(1, e, r, h, a);
                           return e == 7 && a == 7;
                       }},
        UnreadableCase{"F177 OK V-x Iab =1234567", 177,
                       [](CommandProcedures& p) {
                           int v = 7;
                           std::string out[6] = {"k", "k", "k", "k", "k", "k"};
                           p.GetJobInfo4(1, v, out);
                           return v == 7 && out[0] == "k" && out[1] == "k";
                       }},
        UnreadableCase{"F107 OK Lmany T5", 107,
                       [](CommandProcedures& p) {
                           int l = 7, t = 7;
                           p.GetTotalLayerAndTime(l, t);
                           return l == 7 && t == 7;
                       }},
        UnreadableCase{"F301 OK C_Tyes ZLT0", 301,
                       [](CommandProcedures& p) {
                           // The call returns 1 and leaves the flags already set, so a caller must
                           // look at the result before using them.
                           bool flags[13] = {true, true};
                           return p.GetSensorStatusAV120(flags) == 1 && flags[0] && flags[1];
                       }},
        UnreadableCase{"F301 OK V_S? T_T1", 301,
                       [](CommandProcedures& p) { return p.GetTankType() == 0; }},
        UnreadableCase{"F335 OK Syes", 335,
                       [](CommandProcedures& p) { return !p.IsOpenModeSupported(); }},
        UnreadableCase{"F515 OK Rx", 515,
                       [](CommandProcedures& p) { return !p.GetRepositionProcessing(); }},
        UnreadableCase{"F170 OK X--1", 170,
                       [](CommandProcedures& p) { return p.GetLastUpdatedIndex() == 1; }},
        UnreadableCase{"F117 OK S-5", 117,
                       [](CommandProcedures& p) { return p.QueryBufferSize("x") == 0; }},
        UnreadableCase{"F117 OK Sabc", 117,
                       [](CommandProcedures& p) { return p.QueryBufferSize("x") == 0; }},
        UnreadableCase{"F117 OK S99999999999999999999999", 117,
                       [](CommandProcedures& p) { return p.QueryBufferSize("x") == 0; }},
        UnreadableCase{"F190 OK S1000000000000", 190,
                       [](CommandProcedures& p) { return p.GetApCount() == 0; }}));

TEST(WifiProcedures, TheListAsksNoMoreEntriesThanItMayKeep) {
    // A count of a million: two entries asked, the rest unanswered.
    Fixture f({"F190 OK S1000000", "F190 OK M1 <A> C1 R1 S1", "F190 OK M1 <B> C1 R1 S1"});
    int total = 0;
    EXPECT_EQ(f.Procedures().GetApList(2, &total), (Texts{"A", "B"}));
    EXPECT_EQ(total, 1000000);
    EXPECT_EQ(f.connection.sent.size(), 3u);

    // The search for one network stops after kMaxApSearch entries, each
    // unanswered one sent three times.
    Fixture g({"F190 OK S1000000"});
    std::string c, s;
    EXPECT_FALSE(g.Procedures().GetApAttribute("Lab", c, s));
    // One request for the count, which was answered, then three for each entry searched.
    EXPECT_EQ(g.connection.sent.size(), 1u + 3 * kMaxApSearch);
    EXPECT_EQ(g.connection.sent.back(), "F190 S" + std::to_string(kMaxApSearch) + "\r\n");
}

TEST(GeneralProc, ReportsTheCommandsOwnResult) {
    ScriptedConnection connection({"F101 OK", "F101 OK", "F101 OK"});
    // Command 102 gets replies that name 101. The report carries -2, which tells a reply for
    // another command from no answer at all, reported as -1 by the procs below; Execute returns 1
    // in both cases.
    auto command = Jov::Command::CreateCommand(&connection, 102, {});
    Reports reports;
    GeneralCommandProc proc(&connection, command.get(),
                            [&](int n, int c) { reports.emplace_back(n, c); });
    Texts values;
    EXPECT_EQ(proc.Execute(values), 1);
    EXPECT_EQ(reports, (Reports{{102, -2}}));
}

struct ProcCase {
    std::string reply;
    int result;
    Reports reports;
};

class F102Proc : public ::testing::TestWithParam<ProcCase> {};
TEST_P(F102Proc, ChecksThePrinterIsIdle) {
    Fixture f({GetParam().reply, GetParam().reply, GetParam().reply});
    F102proc proc(&f.connection, [&](int n, int c) { f.reports.emplace_back(n, c); });
    Texts values;
    EXPECT_EQ(proc.Execute(values), GetParam().result);
    EXPECT_EQ(f.reports, GetParam().reports);
}
// Only OK with S0 counts as idle. A refusal, another value or an unreadable one all return and
// report 5, while no answer returns 1 and reports -1.
INSTANTIATE_TEST_SUITE_P(Replies, F102Proc,
                         ::testing::Values(ProcCase{"F102 OK S0", 0, {}},
                                           ProcCase{"F102 OK S1", 5, {{102, 5}}},
                                           ProcCase{"F102 NO S0", 5, {{102, 5}}},
                                           ProcCase{"F102 OK Sx", 5, {{102, 5}}},
                                           ProcCase{"", 1, {{102, -1}}}));

class F103Proc : public ::testing::TestWithParam<ProcCase> {};
TEST_P(F103Proc, AnnouncesTheJob) {
    Fixture f({GetParam().reply, GetParam().reply, GetParam().reply});
    // The values differ so that each can be found again in the request: 22 goes out as S, 11 as L,
    // 77 as T and 88 as P. The 66 does not appear there.
    FileArguments a{11, 22, "33", 4.0f, 5.0f, 66, 77, 88, "99", "1.0"};
    F103proc proc(
        &f.connection, [&](int n, int c) { f.reports.emplace_back(n, c); }, a);
    Texts values;
    EXPECT_EQ(proc.Execute(values), GetParam().result);
    EXPECT_EQ(f.connection.sent[0],
              "F103 S22 L11 T77 R4.000000 V5.000000 C E33 H01 Y99 U1.0 P88\r\n");
    EXPECT_EQ(f.reports, GetParam().reports);
}
// A plain OK accepts the job. An S value after OK is reported as it came but returned as another
// number, so S3 reports 3 and returns 10.
INSTANTIATE_TEST_SUITE_P(Replies, F103Proc,
                         ::testing::Values(ProcCase{"F103 OK", 0, {}},
                                           ProcCase{"F103 NO S1", 0, {}},
                                           ProcCase{"F103 OK S0", 13, {{103, 0}}},
                                           ProcCase{"F103 OK S1", 11, {{103, 1}}},
                                           ProcCase{"F103 OK S2", 14, {{103, 2}}},
                                           ProcCase{"F103 OK S3", 10, {{103, 3}}},
                                           ProcCase{"F103 OK S7", 12, {{103, 7}}},
                                           ProcCase{"", 1, {{103, -1}}}));

TEST(ValueProcs, ReadAndSet) {
    // Shared by the blocks below and starting with old text, which shows that a read replaces the
    // list rather than adding to it.
    Texts values = {"old"};
    {
        Fixture f({"F140 OK S1"});
        F140Proc p(&f.connection, {});
        EXPECT_EQ(p.Execute(values), 0);
        EXPECT_EQ(values, Texts{"1"});
    }
    {
        // A refusal still returns 0 here but empties the list, so a caller must check the size
        // before taking values[0].
        Fixture f({"F140 NO S1"});
        F140Proc p(&f.connection, {});
        EXPECT_EQ(p.Execute(values), 0);
        EXPECT_TRUE(values.empty());
    }
    {
        Fixture f({});
        F141Proc p(&f.connection, [&](int n, int c) { f.reports.emplace_back(n, c); });
        p.parameters = {"1"};
        EXPECT_EQ(p.Execute(values), 1);
        EXPECT_EQ(f.reports, (Reports{{141, -1}}));
        EXPECT_EQ(f.connection.sent[0], "F141 S1\r\n");
    }
    // F188 fails without a report, although it was given a callback: the return value is the only
    // sign.
    for (const char* reply : {"F188 NO 1 LaserPower:=2", ""}) {
        Fixture f({reply});
        F188Proc p(&f.connection, [&](int n, int c) { f.reports.emplace_back(n, c); });
        p.parameters = {"+5"};
        EXPECT_EQ(p.Execute(values), 1);
        EXPECT_TRUE(f.reports.empty());
    }
    {
        // Both numbers become values and the name LaserPower is dropped, so 1 comes first and 2
        // second.
        Fixture f({"F188 OK 1 LaserPower:=2"});
        F188Proc p(&f.connection, {});
        EXPECT_EQ(p.Execute(values), 0);
        EXPECT_EQ(values, (Texts{"1", "2"}));
        Fixture g({"F189 OK S42"});
        F189Proc q(&g.connection, {});
        EXPECT_EQ(q.Execute(values), 0);
        EXPECT_EQ(g.connection.sent[0], "F189\r\n");
        EXPECT_EQ(values, Texts{"42"});
    }
}

}  // namespace
