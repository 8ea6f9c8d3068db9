/*
 * Runs text through the number parsers and values through the six-decimal formatter, comparing
 * with tables of expected results. The leading-integer and leading-double tables go through both
 * the narrow and the UTF-16 overload, so the two must agree row by row. A text without a number
 * gives an empty optional there, while the saturating parser has only an int to answer with and
 * gives 0 or the nearest limit. The last test repeats a few calls under a German locale, whose
 * decimal sign is a comma.
 */
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "testing/GermanLocale.h"

namespace jov::platform {
namespace {

// Widens byte by byte, which is a correct conversion only for ASCII; a table row with other
// characters would need a real UTF-8 conversion.
std::u16string Wide(std::string_view bytes) {
    return std::u16string(bytes.begin(), bytes.end());
}

TEST(Numbers, LeadingIntegersReadLikeStoi) {
    const struct {
        const char* text;
        std::optional<int> expected;
    } cases[] = {
        {"42", 42},
        {"  -7xyz", -7},
        {"+5", 5},
        {" 250MB", 250},
        {"\t\n12", 12},
        {"12abc", 12},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {"a1", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"0000000000000000000000000000000000000000017", 17},
    };
    // Out of range means no value here: 2147483648 is one above the largest int and gives nullopt.
    // Leading zeros must not count towards the range, so the long row of zeros still gives 17.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLeadingInt(std::string_view(c.text)), c.expected) << c.text;
        EXPECT_EQ(ParseLeadingInt(std::u16string_view(Wide(c.text))), c.expected) << c.text;
    }
    // A unit above 127 is no digit, also where its low byte would be one.
    EXPECT_EQ(ParseLeadingInt(std::u16string_view(u"1\u0132")), 1);
    // U+0131 has the low byte 0x31, the digit 1. A reader that cut units to bytes would return 1
    // here, and 12 for the line above.
    EXPECT_EQ(ParseLeadingInt(std::u16string_view(u"\u0131")), std::nullopt);
}

TEST(Numbers, SaturatedIntegersReadLikeAtoi) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {{"10abc", 10},
                 {"abc", 0},
                 {"-1", -1},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1},
                 {"", 0}};
    for (const auto& c : cases) EXPECT_EQ(ParseSaturatedInt(c.text), c.expected) << c.text;
}

TEST(Numbers, LeadingDoublesHaveOneBehaviourForEveryText) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::string longDigits = "1" + std::string(600, '0');            // 1e600: overflows
    const std::string longFraction = "0." + std::string(600, '0') + "15";  // underflows... to 0
    // The last 1 adds 1e-701, far below half the gap between 1 and the next double, so the result
    // is exactly 1.
    const std::string longOne = "1." + std::string(700, '0') + "1x";       // rounds to 1
    const struct {
        std::string text;
        std::optional<double> expected;
    } cases[] = {
        {"1.5abc", 1.5},
        {"  +3e2x", 300.0},
        {"-2.25", -2.25},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e-3,", 0.001},
        {"x1", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {".e1", std::nullopt},
        {"1e999", std::nullopt},
        {"-1e999", std::nullopt},
        {"1e-999", 0.0},
        {longDigits, std::nullopt},
        {longFraction, 0.0},
        {longOne, 1.0},
        {"inf", inf},
        {"-Infinity", -inf},
        {"INFx", inf},
        {"0x10", 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLeadingDouble(std::string_view(c.text)), c.expected) << c.text;
        EXPECT_EQ(ParseLeadingDouble(std::u16string_view(Wide(c.text))), c.expected) << c.text;
    }
    // NaN differs from itself, so these texts cannot stand in the table above and are checked by
    // isnan and by their sign bit.
    for (const char* nan : {"nan", "-NaN", " nan(1)"}) {
        const auto v = ParseLeadingDouble(std::string_view(nan));
        ASSERT_TRUE(v) << nan;
        EXPECT_TRUE(std::isnan(*v)) << nan;
        EXPECT_EQ(std::signbit(*v), nan[0] == '-') << nan;
    }
}

TEST(Numbers, FixedSixDecimalsLikePrintf) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0.000000"},     {0.025, "0.025000"}, {0.0500004, "0.050000"},
        {-1.5, "-1.500000"}, {12.5, "12.500000"}, {1e20, "100000000000000000000.000000"},
        {inf, "inf"},        {-inf, "-inf"},      {nan, "nan"},
        {-nan, "-nan"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFixed6(c.value), c.expected) << c.expected;
    // The largest double is about 1.8e308 and so has 309 digits before the point; the point and
    // six decimals add 7.
    EXPECT_EQ(FormatFixed6(std::numeric_limits<double>::max()).size(), 309u + 7u);
}

TEST(Numbers, TheUserLocaleChangesNothing) {
    const jov::testing::GermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    EXPECT_EQ(FormatFixed6(12.5), "12.500000");
    EXPECT_EQ(ParseLeadingDouble(std::string_view("1.5abc")), 1.5);
    // Reading stops at the comma and leaves 1; a parser that followed the locale would give 1.5.
    EXPECT_EQ(ParseLeadingDouble(std::string_view("1,5")), 1.0);
}

}  // namespace
}  // namespace jov::platform
