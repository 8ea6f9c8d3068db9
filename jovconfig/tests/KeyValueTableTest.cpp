/*
 * Checks how the text table turns its UTF-16 entries into flags, numbers and strings. The typed
 * getters take a default and return it for a missing entry as well as for one they cannot use. A
 * caller who needs to tell these apart has to ask Find.
 */
#include "KeyValueTable.h"

#include <gtest/gtest.h>

namespace JovConfig {
namespace {

TEST(KeyValueTable, BoolWordsAreExact) {
    const std::pair<const char16_t*, int> cases[] = {
        // text, expected with default false / true (-1: follows the default)
        {u"1", 1},     {u"yes", 1},   {u"true", 1}, {u"0", 0},  {u"no", 0},
        {u"false", 0}, {u"TRUE", -1}, {u"Yes", -1}, {u"2", -1}, {u"", -1},
    };
    for (const auto& [text, expected] : cases) {
        KeyValueTable table;
        table.Set(u"k", text);
        for (bool def : {false, true}) {
            // Running both defaults separates a word that is really understood from one that
            // merely happens to equal the default.
            bool want = expected < 0 ? def : expected == 1;
            EXPECT_EQ(table.GetBool(u"k", def), want);
        }
    }
    KeyValueTable empty;
    EXPECT_TRUE(empty.GetBool(u"k", true));
}

TEST(KeyValueTable, IntegerFallsBackToTheDefault) {
    KeyValueTable table;
    // Leading blanks are skipped and trailing letters ignored, so " -12px" reads as -12.
    // 3000000000 is above 2147483647, the largest 32-bit int, and gives the default instead of
    // wrapping round.
    table.Set(u"n", u" -12px");
    table.Set(u"bad", u"px");
    table.Set(u"big", u"3000000000");
    EXPECT_EQ(table.GetInteger(u"n", 5), -12);
    EXPECT_EQ(table.GetInteger(u"bad", 5), 5);
    EXPECT_EQ(table.GetInteger(u"big", 5), 5);
    EXPECT_EQ(table.GetInteger(u"none", 5), 5);
    EXPECT_EQ(table.GetInteger(u"N", 5), 5);  // keys are case-sensitive
}

TEST(KeyValueTable, StringStopsAtTheFirstZero) {
    KeyValueTable table;
    // The explicit length 5 is needed to get the zero and the text after it into the table at all.
    table.Set(u"s", std::u16string(u"ab\0cd", 5));
    EXPECT_EQ(table.GetString(u"s", u"x"), u"ab");
    EXPECT_EQ(table.GetString(u"t", u"x"), u"x");
    EXPECT_FALSE(table.Find(u"t"));  // reading creates nothing
}

}  // namespace
}  // namespace JovConfig
