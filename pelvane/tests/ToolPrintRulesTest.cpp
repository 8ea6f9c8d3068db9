/*
 * Checks the print page's text and row rules as plain functions, without a window or a printer.
 * Each check walks a table of inputs and expected results with EXPECT, so one wrong row is
 * reported and the rest still run. Both tests go through the same checks, once with the decimal
 * point expected and once under a German locale, where only the number texts are expected to
 * differ.
 */
#include "GermanDesktop.h"
#include "View/ToolBar/ToolPrintRules.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "Common/TimeExtension.h"

namespace {

using namespace ToolPrintRules;

// The split falls at the last space: "Grey  A1" has two, so the first stays in the name as "Grey
// ". Without a space the whole text is the name.
void CheckResinSplit() {
    struct Case {
        const char* text;
        const char* resinName;
        const char* material;
    } const cases[] = {
        {"Standard Clear E1", "Standard Clear", "E1"},
        {"Grey", "Grey", ""},
        {"", "", ""},
        {"Grey  A1", "Grey ", "A1"},
        {"Grey ", "Grey", ""},
        {" A1", "", "A1"},
    };
    for (const Case& c : cases) {
        // Both start as "old" so that a result left unwritten fails, notably where an empty text
        // is expected.
        QString name = "old", material = "old";
        SplitResinText(QString::fromUtf8(c.text), name, material);
        EXPECT_EQ(name, QString::fromUtf8(c.resinName)) << '"' << c.text << '"';
        EXPECT_EQ(material, QString::fromUtf8(c.material)) << '"' << c.text << '"';
    }
}

// For type 1 the material counts too: "600" gives ultrafine with F1 but standard with E1. Type 4
// goes by the quality word, case-sensitively, so "Good" falls back to standard.
void CheckQualityAndTank() {
    struct Case {
        int type;
        const char* quality;
        const char* material;
        const char* key;
    } const cases[] = {
        {1, "1200", "F1", "QUALITY_ULTRAFINE"},     {1, "600", "F1", "QUALITY_ULTRAFINE"},
        {1, "1200", "E1", "QUALITY_FINE"},          {1, "600", "E1", "QUALITY_STANDARD"},
        {1, "ultrafine", "E1", "QUALITY_STANDARD"}, {4, "good", "F1", "QUALITY_FINE"},
        {4, "Good", "E1", "QUALITY_STANDARD"},      {4, "ultrafine", "", "QUALITY_ULTRAFINE"},
        {4, "1200", "", "QUALITY_STANDARD"},        {8, "normal", "A1", "QUALITY_STANDARD"},
        {12, "", "", "QUALITY_STANDARD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QualityKey(c.type, c.quality, c.material), QLatin1String(c.key))
            << c.type << " " << c.quality << " " << c.material;

    // Text that is no whole number, such as "" or "1.5", counts as tank 0 and shows the name
    // passed in.
    struct Tank {
        const char* text;
        const char* shown;
    } const tanks[] = {{"0", "ZQF"},    {"", "ZQF"},      {"tank", "ZQF"}, {"1", "TF"},
                       {"2", "Unknow"}, {"-1", "Unknow"}, {"1.5", "ZQF"}};
    for (const Tank& t : tanks)
        EXPECT_EQ(TankText(t.text, "ZQF"), QLatin1String(t.shown)) << '"' << t.text << '"';
}

void CheckNumbers(bool german) {
    // The desktop's form: the German one has the decimal comma.
    const struct {
        // Filled when the table is built, so the locale must already be in force on entry.
        QString shown;
        const char* english;
        const char* german;
    } numbers[] = {
        {LayerHeightText(0.05), "0.05 mm", "0,05 mm"},
        {LayerHeightText(double(0.05f)), "0.05 mm", "0,05 mm"},  // a float read from the file
        {LayerHeightText(0.025), "0.025 mm", "0,025 mm"},
        {LayerHeightText(0), "0 mm", "0 mm"},
        {SizeText(150), "150.00", "150,00"},
        {SizeText(12.345f), "12.35", "12,35"},
        {SizeText(0), "0.00", "0,00"},
        {SizeText(-0.001f), "0.00", "0,00"},
        {SizeText(1234.5f), "1234.50", "1234,50"},  // no group separator
        {VolumeText(12.5f), "12.5 g", "12,5 g"},
        {VolumeText(1234567.0f), "1.23457e+06 g", "1,23457e+06 g"},
        {ScalingText(100), "100 %", "100 %"},
        {ScalingText(0.2f), "0.2 %", "0,2 %"},
        {ScalingText(-0.5f), "-0.5 %", "-0,5 %"},
    };
    for (const auto& c : numbers) EXPECT_EQ(c.shown, german ? c.german : c.english) << c.english;
    // The time row's text.
    EXPECT_EQ(TimeExtension::SecondToString(3725), "01h:02m:05s");
    // Zero still fills all three fields.
    EXPECT_EQ(TimeExtension::SecondToString(0), "00h:00m:00s");
    // 360000 / 3600 = 100: hours neither wrap into days nor stop at two digits.
    EXPECT_EQ(TimeExtension::SecondToString(360000), "100h:00m:00s");
}

void CheckRows() {
    for (int type : {0, 1, 4, 5, 6, 8, 12}) EXPECT_TRUE(QualityRowVisible(type)) << type;
    EXPECT_FALSE(QualityRowVisible(2));
    EXPECT_TRUE(ShowsTank(5));
    for (int type : {1, 2, 4, 8, 12}) EXPECT_FALSE(ShowsTank(type)) << type;
    EXPECT_TRUE(PrintButtonEnabled(0));
    for (int status : {-1, 1, 2, 3, 4, 5, 6}) EXPECT_FALSE(PrintButtonEnabled(status)) << status;
}

// The flag must match the locale in force; it only selects the expected column and sets nothing.
void CheckAll(bool german) {
    CheckResinSplit();
    CheckQualityAndTank();
    CheckNumbers(german);
    CheckRows();
}

}  // namespace

TEST(ToolPrintRules, TextsAndRows) {
    CheckAll(false);
}

TEST(ToolPrintRules, TextsAndRowsUnderAGermanLocale) {
    // A named object, so that it lives until CheckAll has finished.
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckAll(true);
}
