/*
 * Runs the string helpers over small tables of literal inputs and expected results, without shared
 * state between the tests. Paths and addresses are tried with their malformed variants, texts and
 * numbers with their edge cases. Where a table is looped over, the failing input is streamed into
 * the message, since the line number alone would not tell the rows apart.
 */
#include "Common/StringHelper.h"

#include <gtest/gtest.h>

TEST(StringHelper, SplitsFilePathsAtTheLastSlash) {
    struct Case {
        const char* path;
        bool ok;
        const char* directory;
        const char* name;
    };
    // The directory keeps its closing slash. A path that ends in a slash has no file name, so the
    // split fails and both parts are empty. Backslashes do not separate: "C:\a\b.stl" is one name
    // without a directory.
    const Case cases[] = {{"C:/users/s", true, "C:/users/", "s"},
                          {"C:/data/", false, "", ""},
                          {"", false, "", ""},
                          {"plain.stl", true, "", "plain.stl"},
                          {"C:\\a\\b.stl", true, "", "C:\\a\\b.stl"}};
    for (const Case& c : cases) {
        QString directory, name;
        EXPECT_EQ(SplitFilePath(QString::fromUtf8(c.path), directory, name), c.ok) << c.path;
        EXPECT_EQ(GetFileDirectory(QString::fromUtf8(c.path)), QString::fromUtf8(c.directory));
        EXPECT_EQ(GetFileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name));
    }
    // The extension starts after the last dot and keeps its case, while the base name ends at the
    // first one: "part.v2.stl" gives "part".
    EXPECT_EQ(GetFileExtension(QStringLiteral("/m/part.v2.STL")), QStringLiteral("STL"));
    EXPECT_EQ(GetFileExtension(QStringLiteral("/m/part")), QString());
    EXPECT_EQ(GetFileBaseName(QStringLiteral("/m/part.v2.stl")), QStringLiteral("part"));
    EXPECT_EQ(GetFileBaseName(QStringLiteral("/m/")), QString());
    EXPECT_EQ(EnsureFileSuffix(QStringLiteral("job"), QStringLiteral("*.vxn"), QStringLiteral("*")),
              QStringLiteral("job.vxn"));
    // The suffix is compared without regard to case, so "job.VXN" does not become "job.VXN.vxn".
    EXPECT_EQ(
        EnsureFileSuffix(QStringLiteral("job.VXN"), QStringLiteral("*.vxn"), QStringLiteral("*")),
        QStringLiteral("job.VXN"));
}

TEST(StringHelper, ValidatesIPv4Addresses) {
    // Leading zeros are accepted, so "010" is a valid part.
    for (const char* good :
         {"192.168.0.1", "0.0.0.0", "255.255.255.255", "192.168.000.001", "010.0.0.1"}) {
        EXPECT_TRUE(IsValidIPv4Address(QString::fromUtf8(good))) << good;
    }
    // Only digits make a part: no blanks, signs or other scripts' digits.
    for (const char* bad :
         {"192.168.0", "192.168..1", "256.1.1.1", "", "1.2.3.-4", "a.b.c.d", "1.2.3.4.5",
          " 1.2.3.4", "+1.2.3.4", "1.2.3.4 ", "1.2. 3.4", "1.2.3.4\n", "1.+2.3.4", "1.2.3.0x1",
          "\u0661.2.3.4", "1.2.3.99999999999"}) {
        EXPECT_FALSE(IsValidIPv4Address(QString::fromUtf8(bad))) << bad;
    }
}

TEST(StringHelper, FormatsNumbersAndTexts) {
    EXPECT_EQ(FormatNumberTrimmed(2.5f, 6), QStringLiteral("2.5"));
    EXPECT_EQ(FormatNumberTrimmed(3.0f, 6), QStringLiteral("3"));
    // With no decimals there is no point in the text, so the zeros of "100" belong to the number
    // and must survive the trimming.
    EXPECT_EQ(FormatNumberTrimmed(100.0f, 0), QStringLiteral("100"));
    EXPECT_EQ(SizeToString(QSizeF(1.5, 2)), QStringLiteral("X:1.5,Y:2"));
    EXPECT_EQ(Vector3DToString(QVector3D(1, -0.5f, 0)), QStringLiteral("(1, -0.5, 0)"));
    EXPECT_EQ(
        ReplaceFirst(QStringLiteral("%f% and %f%"), QStringLiteral("%f%"), QStringLiteral("a.stl")),
        QStringLiteral("a.stl and %f%"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("none"), QStringLiteral("%f%"), QStringLiteral("x")),
              QStringLiteral("none"));
    EXPECT_TRUE(StringToBool(QStringLiteral("tRuE")));
    EXPECT_FALSE(StringToBool(QStringLiteral("yes")));
    EXPECT_FALSE(StringToBool(QString()));
    EXPECT_EQ(BoolToString(true), QStringLiteral("True"));
}

TEST(StringHelper, QuotesPathArguments) {
    // Text already enclosed in quotes passes unchanged; otherwise inner quotes are escaped and the
    // whole is wrapped. A lone quote is both first and last character, yet counts as unquoted.
    const std::pair<const char*, const char*> cases[] = {{"\"C:/a b.stl\"", "\"C:/a b.stl\""},
                                                         {"\"C:/a b.stl", "\"\\\"C:/a b.stl\""},
                                                         {"", "\"\""},
                                                         {"plain", "\"plain\""},
                                                         {"\"", "\"\\\"\""}};
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(QuoteArgument(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
}
