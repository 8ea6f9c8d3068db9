// The scale fields' validator: out-of-range text is refused outright, the
// decimals are counted after the locale's point, and the editor's three
// validators judge in the C locale also under a German one.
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
/// 99999), as Qt's own validators judge them in the C locale (a comma is
/// a group separator there, never the decimal one).
const Case kDecimalCases[] = {{"2.5", A},  {"2,5", I}, {"-1", X},   {"2.55", X},
                              {"9999", A}, {"1e3", X}, {"20.0", A}, {"", I}};
const Case kIntegerCases[] = {{"70000", A}, {"6001", A}, {"-1", X},
                              {"1.5", X},   {"", I},     {"100000", X}};

void CheckCases(const QValidator* validator, const Case* begin, const Case* end) {
    ASSERT_NE(validator, nullptr);
    for (const Case* c = begin; c != end; ++c) {
        QString text = QString::fromLatin1(c->text);
        int pos = text.size();
        EXPECT_EQ(validator->validate(text, pos), c->state) << '"' << c->text << '"';
        EXPECT_EQ(text, QString::fromLatin1(c->text)) << "validate changed the text";
        EXPECT_EQ(pos, int(qstrlen(c->text)));
    }
}

/// The editor's own validators, as attached to its fields.
void CheckEditorValidators() {
    QWidget parent;
    PrinterOpenModeForm form(4, &parent);
    const auto validator = [&form](const char* edit) {
        return form.findChild<QLineEdit*>(edit)->validator();
    };
    CheckCases(validator("text_ScaleX"), std::begin(kScaleCases), std::end(kScaleCases));
    CheckCases(validator("text_ScaleY"), std::begin(kScaleCases), std::end(kScaleCases));
    CheckCases(validator("text_Peeling_DistanceBase"), std::begin(kDecimalCases),
               std::end(kDecimalCases));
    CheckCases(validator("text_Curing_WaitTimeIM"), std::begin(kIntegerCases),
               std::end(kIntegerCases));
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
    CheckEditorValidators();
}

TEST(QDoubleRangeValidator, EditorFieldsTakeThePointUnderAGermanLocale) {
    pelvane_test::ScratchEnvironment env;
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckEditorValidators();
}
