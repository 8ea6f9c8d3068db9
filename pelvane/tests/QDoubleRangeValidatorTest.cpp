// The scale fields' validator: out-of-range text is refused outright, the
// decimals are counted after the locale's point, and the editor's three
// validators follow the desktop's locale: under a German one a comma is the
// decimal separator and a typed point becomes one.
#include "GermanDesktop.h"
#include "View/PrinterSetting/QDoubleRangeValidator.h"

#include <QLineEdit>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

#include "View/PrinterSetting/PrinterOpenModeForm.h"
#include "WindowTestSupport.h"

namespace {

struct Case {
    const char* text;
    QValidator::State state;
    const char* shown = nullptr;  // the text after validation, when it changes
};

constexpr auto I = QValidator::Intermediate;
constexpr auto A = QValidator::Acceptable;
constexpr auto X = QValidator::Invalid;

/// The scale field: -5 to 5 with one decimal.
const Case kScaleCases[] = {
    {"", I},     {"-", I},    {"-5", A},   {"5", A},     {"-0", A},  {"5.", A},
    {"0.5", A},  {"-4.9", A}, {"5.1", X},  {"6", X},     {"-6", X},  {"1.25", X},
    {".", X},    {"1e0", A},  {"1e", X},   {"2,5", X},   {"abc", X}, {"5.0", A},
    {"-5.0", A}, {"--1", X},  {"1.2.", X}, {"0.5e1", X},
};

/// The decimal fields (0 to 9999, one decimal) and the integer fields (0 to
/// 99999) in the C locale, where a comma is never the decimal separator.
const Case kDecimalCases[] = {{"2.5", A},  {"2,5", X}, {"-1", X},   {"2.55", X},
                              {"9999", A}, {"1e3", X}, {"20.0", A}, {"", I}};
const Case kIntegerCases[] = {{"70000", A}, {"6001", A}, {"-1", X},
                              {"1.5", X},   {"", I},     {"100000", X}};

void CheckCases(const QValidator* validator, const Case* begin, const Case* end) {
    ASSERT_NE(validator, nullptr);
    for (const Case* c = begin; c != end; ++c) {
        QString text = QString::fromLatin1(c->text);
        int pos = text.size();
        EXPECT_EQ(validator->validate(text, pos), c->state) << '"' << c->text << '"';
        const char* shown = c->shown ? c->shown : c->text;
        EXPECT_EQ(text, QString::fromLatin1(shown)) << '"' << c->text << '"';
        EXPECT_EQ(pos, int(qstrlen(shown)));
    }
}

/// The same fields under a German desktop: the comma is the decimal
/// separator, and a typed point is shown as one.
const Case kGermanScaleCases[] = {
    {"", I},           {"-5", A},   {"5", A}, {"0.5", A, "0,5"}, {"-4.9", A, "-4,9"}, {"2,5", A},
    {"5.1", X, "5,1"}, {"1,25", X}, {"6", X}, {"abc", X},        {"-5.0", A, "-5,0"},
};
const Case kGermanDecimalCases[] = {{"2.5", A, "2,5"}, {"2,5", A}, {"-1", X},  {"2,55", X},
                                    {"9999", A},       {"", I},    {"20,0", A}};
const Case kGermanIntegerCases[] = {{"70000", A}, {"-1", X}, {"", I}, {"100000", X}};

template <std::size_t S, std::size_t D, std::size_t N>
struct Tables {
    const Case (&scale)[S];
    const Case (&decimal)[D];
    const Case (&integer)[N];
};
// Spelled out for compilers without deduction for aggregates (clang 14).
template <std::size_t S, std::size_t D, std::size_t N>
Tables(const Case (&)[S], const Case (&)[D], const Case (&)[N]) -> Tables<S, D, N>;

/// The editor's own validators, as attached to its fields.
template <std::size_t S, std::size_t D, std::size_t N>
void CheckEditorValidators(const Tables<S, D, N>& t) {
    QWidget parent;
    PrinterOpenModeForm form(4, &parent);
    const auto validator = [&form](const char* edit) {
        return form.findChild<QLineEdit*>(edit)->validator();
    };
    CheckCases(validator("text_ScaleX"), std::begin(t.scale), std::end(t.scale));
    CheckCases(validator("text_ScaleY"), std::begin(t.scale), std::end(t.scale));
    CheckCases(validator("text_Peeling_DistanceBase"), std::begin(t.decimal), std::end(t.decimal));
    CheckCases(validator("text_Curing_WaitTimeIM"), std::begin(t.integer), std::end(t.integer));
}

}  // namespace

TEST(QDoubleRangeValidator, JudgesRangeAndDecimalsInItsLocale) {
    QDoubleRangeValidator validator;
    validator.setLocale(QLocale::c());
    validator.setRange(-5.0, 5.0, 1);
    validator.setNotation(QDoubleValidator::StandardNotation);
    CheckCases(&validator, std::begin(kScaleCases), std::end(kScaleCases));
}

TEST(QDoubleRangeValidator, EditorFieldsTakeThePointDecimalSeparator) {
    pelvane_test::ScratchEnvironment env;
    CheckEditorValidators(Tables{kScaleCases, kDecimalCases, kIntegerCases});
}

TEST(QDoubleRangeValidator, EditorFieldsTakeTheCommaAndThePointUnderAGermanLocale) {
    pelvane_test::ScratchEnvironment env;
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckEditorValidators(Tables{kGermanScaleCases, kGermanDecimalCases, kGermanIntegerCases});
}
