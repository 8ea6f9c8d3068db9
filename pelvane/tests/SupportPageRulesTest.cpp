// The support page's lists and number rules as tables, also under a German
// locale, where the page shows its numbers with the decimal comma and reads
// them with the comma or the point.
#include <QLocale>

#include <gtest/gtest.h>

#include "Controller/Support/SupportMode.h"
#include "GermanDesktop.h"
#include "View/ToolBar/SupportPageRules.h"

using namespace SupportPageRules;

namespace {

void CheckBaseTypeLists() {
    const QStringList full = {"L_TAIL", "L_BRIM", "L_HONEYCOMB"};
    const struct {
        int printer, tank;
        QStringList keys;
    } cases[] = {
        {5, 0, {"L_BRIM"}},
        {5, 1, {"L_BRIM", "L_HONEYCOMB"}},
        {5, 2, {"L_BRIM", "L_HONEYCOMB"}},
        {2, 0, {"L_HONEYCOMB"}},
        {2, 2, {"L_HONEYCOMB"}},
        {12, 2, full},
        {0, 0, full},
        {4, 1, full},
        {-1, 7, full},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseTypeKeys(c.printer, c.tank), c.keys) << c.printer << " tank " << c.tank;

    const struct {
        const char* text;
        int type;
    } texts[] = {{"Wabe", 1}, {"Rand", 2}, {"Ohne Basis", 0}, {"", 0}, {"wabe", 0}, {"L_BRIM", 0}};
    for (const auto& c : texts)
        EXPECT_EQ(BaseTypeFromText(c.text, "Wabe", "Rand"), c.type) << c.text;

    EXPECT_EQ(DensityKeys(), QStringList({"M_DENSITY_LOW", "M_DENSITY_MEDIUM", "M_DENSITY_HIGH"}));

    // A refill keeps the position unless the list became too short for it.
    const struct {
        int remembered, count, position;
    } refills[] = {{2, 2, 0}, {1, 2, 1}, {2, 3, 2}, {0, 1, 0}, {-1, 3, -1}, {1, 1, 0}};
    for (const auto& c : refills)
        EXPECT_EQ(RefilledPosition(c.remembered, c.count), c.position)
            << c.remembered << " of " << c.count;
}

void CheckNumberTexts(bool german) {
    // The texts in the desktop's form: a decimal comma on a German desktop.
    const auto inDesktopForm = [german](QString text) {
        return german ? text.replace('.', ',') : text;
    };
    const struct {
        int tenths;
        const char* text;
    } shown[] = {{8, "0.8"}, {30, "3"}, {15, "1.5"}, {3, "0.3"}, {100, "10"}, {999, "99.9"}};
    for (const auto& c : shown)
        EXPECT_EQ(DiameterText(c.tenths), inDesktopForm(c.text)) << c.tenths;

    const struct {
        const char* text;
        int tenths;
        int millimetres;
    } typed[] = {
        {"0.1", 1, 0},      {"2.5", 25, 2},       {"2.3", 23, 2},    {"0.8", 8, 0},
        {"60", 600, 60},    {"40.7", 407, 40},    {"99.9", 999, 99}, {".", 0, 0},
        {"", 0, 0},         {"abc", 0, 0},        {"0,5", 0, 0},     {" 1.5 ", 15, 1},
        {"150", 1500, 150}, {"1e3", 10000, 1000},
    };
    for (const auto& c : typed) {
        // A comma is the decimal separator only on a German desktop.
        const bool comma = german && QString(c.text).contains(',');
        EXPECT_EQ(TypedTenths(c.text), comma ? 5 : c.tenths) << c.text;
        EXPECT_EQ(TypedMillimetres(c.text), c.millimetres) << c.text;
    }
    // Either form: "2,5" is 2.5 on a German desktop, as "2.5" is anywhere.
    for (const char* text : {"2,5", "2.5", " 2,5 "})
        EXPECT_EQ(TypedTenths(text), german || !QString(text).contains(',') ? 25 : 0) << text;
    // Every text of one decimal comes back as its own tenths.
    for (int tenths = 0; tenths <= 999; ++tenths)
        ASSERT_EQ(TypedTenths(DiameterText(tenths)), tenths) << tenths;
    EXPECT_EQ(ToSliderValue(0.3, 10), 3);
    EXPECT_EQ(ToSliderValue(2.29, 10), 22);
    EXPECT_EQ(ToSliderValue(-0.55, 10), -5);
}

void CheckTypedLimits() {
    const struct {
        int typed, slider;
        bool set;
        int value;
        bool rewrite;
        int text;
    } contact[] = {
        {1, 8, true, 3, true, 3},     // "0.1" gives "0.3"
        {20, 8, true, 13, true, 13},  // "2" gives "1.3"
        {8, 8, false, 0, false, 8},   // unchanged
        {10, 8, true, 10, false, 10},
        {0, 3, false, 0, true, 3},  // raised to the slider's own value
        {13, 13, false, 0, false, 13},
    };
    for (const auto& c : contact) {
        const TypedOutcome o = ContactTyped(c.typed, c.slider);
        EXPECT_EQ(o.setSlider, c.set) << c.typed;
        if (c.set) {
            EXPECT_EQ(o.sliderValue, c.value) << c.typed;
        }
        EXPECT_EQ(o.rewriteText, c.rewrite) << c.typed;
        if (c.rewrite) {
            EXPECT_EQ(o.textValue, c.text) << c.typed;
        }
    }

    const struct {
        const char* what;
        int typed, slider, minimum, maximum, high;
        bool set;
        int value;
        bool rewrite;
    } bounded[] = {
        // Cone top with the base at 30: maximum and high bound 20.
        {"cone top above", 25, 10, 10, 20, 20, true, 20, true},
        {"cone top below", 5, 15, 10, 20, 20, true, 10, true},
        {"cone top taken", 15, 10, 10, 20, 20, true, 15, false},
        {"cone top same", 10, 10, 10, 20, 20, false, 0, false},
        // Trunk height "60" with a maximum of 40.
        {"height above", 60, 5, 1, 40, 40, true, 40, true},
        {"height zero", 0, 5, 1, 40, 40, true, 1, true},
        // Tree top in TREE, base 30: the slider stops at 20, the test at 27,
        // so 25 goes to the slider, which bounds it.
        {"tree top between", 25, 12, 10, 20, 27, true, 25, false},
        {"tree top beyond", 28, 12, 10, 20, 27, true, 20, true},
    };
    for (const auto& c : bounded) {
        const TypedOutcome o =
            BoundedTyped(c.typed, c.slider, c.minimum, c.maximum, c.minimum, c.high);
        EXPECT_EQ(o.setSlider, c.set) << c.what;
        if (c.set) {
            EXPECT_EQ(o.sliderValue, c.value) << c.what;
        }
        EXPECT_EQ(o.rewriteText, c.rewrite) << c.what;
        if (c.rewrite) {
            EXPECT_EQ(o.textValue, c.value) << c.what;
        }
    }
    EXPECT_EQ(SliderBound(25, 10, 20), 20);
    EXPECT_EQ(SliderBound(5, 10, 20), 10);
    EXPECT_EQ(SliderBound(7, 10, 5), 5) << "a maximum below the minimum wins";
}

void CheckSliderLoads() {
    auto same = [](const SliderLoad& a, const SliderLoad& b) {
        return a.minimum == b.minimum && a.maximum == b.maximum && a.value == b.value;
    };
    const struct {
        const char* what;
        SliderLoad load, expected;
    } loads[] = {
        {"cone base", ConeBaseLoad(3.0), {30, 100, 30}},
        {"cone top", ConeTopLoad(1.0, 30), {10, 20, 10}},
        {"cone top, base 50", ConeTopLoad(2.5, 50), {10, 40, 25}},
        {"trunk base", TrunkBaseLoad(2.0), {20, 50, 20}},
        {"trunk top", TrunkTopLoad(1.0, 20), {10, 10, 10}},
        {"branch base under a 1 mm trunk top", BranchBaseLoad(0.6, 1.0), {6, 10, 6}},
        {"branch top", BranchTopLoad(0.3, 6), {3, 3, 3}},
        {"branch top, base 10", BranchTopLoad(0.3, 10), {3, 7, 3}},
    };
    for (const auto& c : loads) EXPECT_TRUE(same(c.load, c.expected)) << c.what;
    EXPECT_EQ(TopMaximumBelow(30, CONE), 20);
    EXPECT_EQ(TopMaximumBelow(30, TREE), 20);
    EXPECT_EQ(TopMaximumBelow(30, TREEBRANCH), 27);

    const struct {
        const char* what;
        QList<ModelHeights> selection;
        int floorTop;
        SliderLoad expected;
    } trunks[] = {
        {"10 mm over the plate", {{10, 30}}, 0, {1, 30, 5}},
        {"the lowest of two on a floor", {{12, 30.6f}, {8, 25}}, 5, {1, 30, 1}},
        {"standing on the plate", {{0, 20}}, 0, {1, 20, 1}},
        {"on a floor of 2 mm at 0", {{0, 20}}, 2, {1, 20, 0}},
        {"below the plate", {{-1, -0.5f}}, 0, {1, 2, 1}},
        {"no model", {}, 0, {1, 999, 499}},
    };
    for (const auto& c : trunks)
        EXPECT_TRUE(same(TrunkHeightLoad(c.selection, c.floorTop), c.expected)) << c.what;

    const int headers[4] = {50, 50, 50, 50};
    EXPECT_EQ(PageHeight(25, headers, 356), 581);
}

void CheckAll(bool german) {
    CheckBaseTypeLists();
    CheckNumberTexts(german);
    CheckTypedLimits();
    CheckSliderLoads();
}

}  // namespace

TEST(SupportPageRules, ListsLimitsAndLoadsFollowTheirTables) {
    CheckAll(false);
}

// The same, with the numbers in the German form and read in either.
TEST(SupportPageRules, FollowTheDesktopsLocaleUnderAGermanLocale) {
    const pelvane_test::GermanDesktop german;
    if (!german.Active()) GTEST_SKIP() << "no German locale";
    CheckAll(true);
}
