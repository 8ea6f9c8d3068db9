/*
 * Checks three small helpers: log lines as LogCapture collects them, token splitting and the
 * stopwatch.
 */
#include "core/DebugLog.h"

#include <gtest/gtest.h>

#include <string>

#include "SupportTestSupport.h"
#include "core/Stopwatch.h"

namespace JovSupport {
namespace {

TEST(DebugLog, OneLineBehindThePrefix) {
    test::LogCapture log;
    DebugLog("SUP_Release[IN]");
    // Ten thousand characters pass through %s to show that a line is not cut at that length.
    const std::string longText(10000, 'x');
    DebugLog("%s|%d", longText.c_str(), 7);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "[QMT]SUP_Release[IN]\n");
    EXPECT_EQ(log.lines[1], "[QMT]" + longText + "|7\n");
}

TEST(SplitString, DropsEmptyTokens) {
    struct Case {
        std::string text;
        const char* separators;
        std::vector<std::string> tokens;
    };
    // Separators in a row or at either end give no token, so "1,2 3,,4," has four and blanks alone
    // have none.
    const Case cases[] = {
        {" 1.5 2  3", " ", {"1.5", "2", "3"}},     {"", " ", {}},         {"   ", " ", {}},
        {"1,2 3,,4,", " ,", {"1", "2", "3", "4"}}, {"abc", ",", {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitString(c.text, c.separators), c.tokens) << c.text;
}

TEST(Stopwatch, StopCountsOnce) {
    Stopwatch w;
    EXPECT_EQ(w.Stop(), 0);  // never started
    w.Start();
    const int first = w.Stop();
    EXPECT_GE(first, 0);
    // A second Stop without a new Start returns the first result again.
    EXPECT_EQ(w.Stop(), first);
}

}  // namespace
}  // namespace JovSupport
