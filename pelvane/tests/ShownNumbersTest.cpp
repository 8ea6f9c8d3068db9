// Numbers as the window shows and reads them: the desktop's form, without
// group separators and without a minus sign on a shown zero, read back in
// that form or with a point; the same table under an English and a German
// locale.
#include "Common/ShownNumbers.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "GermanDesktop.h"

namespace {

constexpr int kShortest = -1;

void CheckShownAndRead(bool german) {
    const struct {
        double value;
        int decimals;  // kShortest: at most six significant digits
        const char* english;
        const char* german;
    } shown[] = {
        {12.5, 2, "12.50", "12,50"},
        {-3.5, 2, "-3.50", "-3,50"},
        {5.875, 3, "5.875", "5,875"},
        {1234567.25, 2, "1234567.25", "1234567,25"},
        {-0.001, 2, "0.00", "0,00"},
        {-0.004, 1, "0.0", "0,0"},
        {-0.0, 0, "0", "0"},
        {-0.006, 2, "-0.01", "-0,01"},
        {0.8, kShortest, "0.8", "0,8"},
        {3, kShortest, "3", "3"},
        {0.05, kShortest, "0.05", "0,05"},
        {0.0123456789, kShortest, "0.0123457", "0,0123457"},
        {-0.0, kShortest, "0", "0"},
        {12345.5, kShortest, "12345.5", "12345,5"},
    };
    for (const auto& c : shown) {
        const QString text =
            c.decimals == kShortest ? ShortestFieldText(c.value) : FieldText(c.value, c.decimals);
        EXPECT_EQ(text, german ? c.german : c.english) << c.english;
        // What is shown reads back as the value it shows.
        ASSERT_TRUE(FieldNumber(text).has_value()) << c.english;
        EXPECT_NEAR(*FieldNumber(text), c.value, 0.006) << c.english;
    }

    // Typed texts: the point always, the comma on a German desktop only; a
    // group separator never.
    const struct {
        const char* text;
        bool englishOk;
        double english;
        bool germanOk;
        double german;
    } typed[] = {
        {"1.5", true, 1.5, true, 1.5},
        {"1,5", false, 0, true, 1.5},
        {"-2.25", true, -2.25, true, -2.25},
        {" 7 ", true, 7, true, 7},
        {"1,000.5", false, 0, false, 0},
        {"1.000,5", false, 0, false, 0},
        {"", false, 0, false, 0},
        {"abc", false, 0, false, 0},
        {"inf", false, 0, false, 0},
        {"nan", false, 0, false, 0},
    };
    for (const auto& c : typed) {
        const std::optional<double> number = FieldNumber(c.text);
        const bool ok = german ? c.germanOk : c.englishOk;
        ASSERT_EQ(number.has_value(), ok) << c.text;
        if (ok) {
            EXPECT_DOUBLE_EQ(*number, german ? c.german : c.english) << c.text;
        }
    }

    // Built-in texts written with a point: only a point between digits is
    // a decimal separator.
    const struct {
        const char* text;
        const char* english;
        const char* german;
    } lists[] = {{"0.0625", "0.0625", "0,0625"},
                 {"-5.0 ~ 5.0", "-5.0 ~ 5.0", "-5,0 ~ 5,0"},
                 {"0 ~ 65535", "0 ~ 65535", "0 ~ 65535"},
                 {"end.", "end.", "end."},
                 {".5", ".5", ".5"}};
    for (const auto& c : lists) EXPECT_EQ(InFieldForm(c.text), german ? c.german : c.english);
}

}  // namespace

TEST(ShownNumbers, AreShownAndReadInTheDesktopsForm) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CheckShownAndRead(false);
    QLocale::setDefault(before);
}

TEST(ShownNumbers, AreShownAndReadInTheDesktopsFormUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckShownAndRead(true);
}

// The fields' validator takes the point for the comma as typed and refuses
// a group separator; its range and decimals stand.
TEST(ShownNumbers, TheValidatorTakesAPointForTheDecimalCommaUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    FieldValidator validator;
    validator.setRange(-100, 100, 2);
    const struct {
        const char* typed;
        const char* becomes;
        QValidator::State state;
    } cases[] = {
        {"1.5", "1,5", QValidator::Acceptable},  {"-3,50", "-3,50", QValidator::Acceptable},
        {"1,555", "1,555", QValidator::Invalid}, {"1.000", "1,000", QValidator::Invalid},
        {"-", "-", QValidator::Intermediate},    {"150", "150", QValidator::Intermediate}};
    for (const auto& c : cases) {
        QString input = c.typed;
        int position = input.size();
        EXPECT_EQ(validator.validate(input, position), c.state) << c.typed;
        EXPECT_EQ(input, c.becomes) << c.typed;
    }
}
