#include "Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

namespace JovConfig::text {
namespace {

struct IntCase {
    const char* text;
    std::optional<int> expected;
};

TEST(Text, ParseLeadingIntReadsLikeStoi) {
    const IntCase cases[] = {
        {"42", 42},
        {"  -7xyz", -7},
        {"+5", 5},
        {" 250MB", 250},
        {"\t\n12", 12},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseLeadingInt(std::string_view(c.text)), c.expected) << c.text;
        EXPECT_EQ(ParseLeadingInt(std::u16string_view(Widen(c.text))), c.expected) << c.text;
    }
}

TEST(Text, AtoiSaturatesAndReadsNoDigitsAsZero) {
    EXPECT_EQ(ParseAtoi("10abc"), 10);
    EXPECT_EQ(ParseAtoi("abc"), 0);
    EXPECT_EQ(ParseAtoi("-1"), -1);
    EXPECT_EQ(ParseAtoi("99999999999"), 2147483647);
}

TEST(Text, NumbersIgnoreTheUserLocale) {
    // A German locale writes "1,5"; the settings must not follow it.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(FormatFixed6(12.5), "12.500000");
    EXPECT_EQ(ParseLeadingDouble(std::string_view("1.5abc")), 1.5);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(FormatFixed6(0), "0.000000");
    EXPECT_EQ(FormatFixed6(-2.25), "-2.250000");
    EXPECT_EQ(ParseLeadingDouble(std::string_view("  +3e2x")), 300.0);
    EXPECT_EQ(ParseLeadingDouble(std::string_view("x1")), std::nullopt);
    EXPECT_EQ(ParseLeadingDouble(std::string_view("1e999")), std::nullopt);
}

TEST(Text, UnsignedShowsTheBitPattern) {
    EXPECT_EQ(FormatUnsigned(-1), "4294967295");
    EXPECT_EQ(FormatUnsigned(512), "512");
}

TEST(Text, WidenAndNarrowRoundTripEveryByte) {
    std::string bytes;
    for (int i = 1; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    EXPECT_EQ(Narrow(Widen(bytes)), bytes);
    EXPECT_EQ(Narrow(u"\u0141"), std::string("\x41"));  // low 8 bits
}

}  // namespace
}  // namespace JovConfig::text
